// SPDX-License-Identifier: MIT
// Tests of the branding: copies of the probe program (BrandProbe.cpp, the
// program's own start-up) branded with the real mailvane-brand tool and run
// offscreen as processes, showing what their trailer, banner and skin do;
// the banner timer's store through the hand-over; the real program in the
// hand-over and the relocation; and, in this process, the skin component,
// the skin file names and the link.
#include "BrandedProgramTest.h"

#include "TestObjects.h"
#include "app/Branding.h"
#include "app/Main.h"
#include "app/SkinData.h"
#include "branding/JpegDecoder.h"
#include "branding/Trailer.h"
#include "selfimage/ExeMod.h"
#include "support/JpegFixture.h"
#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using mailvane::test::ChildProcess;
using mailvane::test::Exists;
using mailvane::test::ProcessOptions;
using mailvane::test::ReadFile;
using mailvane::test::RunResult;
using mailvane::test::TempDir;
using mailvane::test::WaitUntil;
using mailvane::test::WriteFile;

using Report = std::map<std::string, std::string>;

// Paths of the probe program, the mailvane-brand tool, the real program and the source tree. They
// come from preprocessor macros, so the build decides them, not the test.
const std::string kProbe = BRAND_PROBE_PATH;
const std::string kBrandTool = MAILVANE_BRAND_PATH;
const std::string kMailvane = MAILVANE_PATH;
const std::string kSources = MAILVANE_SOURCE_DIR;

Report ParseReport(const std::string& output) {
    Report report;
    std::size_t from = 0;
    while (from < output.size()) {
        std::size_t end = output.find('\n', from);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(from, end - from);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            report[line.substr(0, equals)] = line.substr(equals + 1);
        from = end + 1;
    }
    return report;
}

// A missing key yields "<missing KEY>" rather than an empty string. A comparison with an expected
// "" therefore still fails when the probe never printed the key, and the failure message names it.
std::string Value(const Report& report, const std::string& key) {
    const auto found = report.find(key);
    return found == report.end() ? "<missing " + key + ">" : found->second;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Uses lstat, so a link gives the link's own mode. The result is masked to the permission, setuid,
// setgid and sticky bits, so a regular 0600 file reads back as 0600. It returns 0 when the path
// can't be examined.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<unsigned>(info.st_mode) & 07777u;
}

// Uses symlink_status, so a link to a missing target still counts as a link. Errors are swallowed
// and read as "not a link".
bool IsSymlink(const std::string& path) {
    std::error_code ignored;
    return fs::is_symlink(fs::symlink_status(path, ignored));
}

// /proc/PID/cmdline holds the arguments separated by NUL bytes, with a trailing NUL. The loop
// stops when `from` reaches the end, so that trailing NUL adds no empty argument. A last argument
// without a NUL is kept through the npos branch.
std::vector<std::string> CommandLineOf(int pid) {
    const std::string raw = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> argv;
    std::size_t from = 0;
    while (from < raw.size()) {
        const std::size_t end = raw.find('\0', from);
        argv.push_back(raw.substr(from, end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return argv;
}

// A process running from `folder` whose first parameter is `parameter`.
bool RunsWithParameter(const std::string& folder, const std::string& parameter) {
    // Only argv[1] is checked, so a process counts when its first parameter matches, whatever its
    // name. CommandLineOf throws when the process has already gone; the catch treats that process
    // as not matching.
    for (int pid : mailvane::test::ProcessesRunningFrom(folder)) {
        try {
            const std::vector<std::string> argv = CommandLineOf(pid);
            if (argv.size() >= 2 && argv[1] == parameter)
                return true;
        } catch (const std::exception&) {
            // It ended meanwhile.
        }
    }
    return false;
}

// Expects "R,G,B" as printed by the probe. Text that doesn't hold three integers, such as
// "<missing pixel>", fails the check instead of comparing leftover -1 values.
bool CloseTo(const std::string& rgb, int r, int g, int b, int tolerance) {
    int got[3] = {-1, -1, -1};
    if (std::sscanf(rgb.c_str(), "%d,%d,%d", &got[0], &got[1], &got[2]) != 3)
        return false;
    return std::abs(got[0] - r) <= tolerance && std::abs(got[1] - g) <= tolerance &&
           std::abs(got[2] - b) <= tolerance;
}

// Ends, by their ids, the programs a test left running in its folders.
// The setting of one probe run: the program's folder, the temporary folder
// it sees as TMPDIR (nothing else is put there) and Qt's runtime folder.
class Scene {
public:
    // folderDir_ is declared before folder_, so it is built first and its path exists when
    // canonical() resolves it. The canonical form matches the paths the probe reports, even where
    // the temporary root is reached through a link.
    Scene() : folder_(fs::canonical(folderDir_.Path()).string()) {}

    const std::string& Folder() const { return folder_; }
    // Paths inside the program folder; the branded copies and any copies the program makes live
    // here.
    std::string InFolder(const std::string& name) const { return folder_ + "/" + name; }
    std::string Temp() const { return tempDir_.Path(); }
    std::string InTemp(const std::string& name) const { return tempDir_.File(name); }
    // Lists the private TMPDIR. Since nothing else is put there, an empty list means every skin
    // file the program made was removed.
    std::vector<std::string> TempEntries() const {
        return mailvane::test::FolderEntries(tempDir_.Path());
    }

    // Each child gets the offscreen platform, its own TMPDIR and runtime folder, the probe mode
    // that picks what it does and prints, and the program folder as its working directory.
    ProcessOptions Options(const std::string& mode) const {
        ProcessOptions options;
        options.SetEnv["QT_QPA_PLATFORM"] = "offscreen";
        options.SetEnv["TMPDIR"] = tempDir_.Path();
        options.SetEnv["XDG_RUNTIME_DIR"] = runtimeDir_.Path();
        options.SetEnv["MAILVANE_PROBE_MODE"] = mode;
        options.WorkingDirectory = folder_;
        return options;
    }

    // mailvane-brand write FROM FOLDER/NAME ARGS...; "" when it worked.
    std::string Brand(const std::string& name, const std::vector<std::string>& args,
                      const std::string& from = kProbe) const {
        // Runs "mailvane-brand write FROM DEST ARGS..." with the branding options appended. A
        // non-zero exit turns into a message with the exit code and the tool's stderr, used as the
        // QVERIFY2 text.
        std::vector<std::string> argv = {kBrandTool, "write", from, InFolder(name)};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult result = mailvane::test::Run(argv);
        if (result.ExitCode != 0)
            return "mailvane-brand failed (" + std::to_string(result.ExitCode) +
                   "): " + result.Stderr;
        return {};
    }

    // Runs a program of the folder to its end in report mode.
    RunResult RunReport(const std::string& name, const ProcessOptions* options = nullptr) const {
        // Without explicit options the run uses report mode. It blocks for up to 60 seconds until
        // the probe exits.
        const ProcessOptions fallback = Options("report");
        return mailvane::test::Run({InFolder(name)}, options ? *options : fallback,
                                   std::chrono::seconds(60));
    }

private:
    TempDir folderDir_;
    TempDir tempDir_;
    TempDir runtimeDir_;
    std::string folder_;
};

std::string BrandShow(const std::string& exe) {
    // Only the tool's stdout is kept. An empty string, for example from a failed run, counts as
    // zero fields.
    return mailvane::test::Run({kBrandTool, "show", exe}).Stdout;
}

// Counts occurrences of "field " in the show output, so a trailer with three fields is expected to
// print that word three times. The next search starts one past the last match.
int FieldCount(const std::string& shown) {
    int count = 0;
    for (std::size_t at = shown.find("field "); at != std::string::npos;
         at = shown.find("field ", at + 1))
        ++count;
    return count;
}

std::string HarbourSkin() {
    // The example skin from the source tree, shared by the skin tests so they run against the
    // shipped style sheet.
    return ReadFile(kSources + "/examples/skins/harbour.qss");
}

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the slot, in order, so a test can check that exactly one address was
    // opened and which one.
    QList<QUrl> Opened;
public slots:
    // Named "open" because setUrlHandler calls its handler's slot by that name with the QUrl.
    void open(const QUrl& url) { Opened << url; }
};

// What a widget shows and the parts of its look a style sheet may change.
struct Look {
    // Equality compares the grabbed pixels as well as font and palette colours. Any visible
    // restyling, or a palette-only change, makes two looks differ.
    QImage Picture;
    QFont Font;
    QColor Text;
    QColor Button;
    bool operator==(const Look& other) const {
        return Picture == other.Picture && Font == other.Font && Text == other.Text &&
               Button == other.Button;
    }
};

Look LookOf(QWidget* widget) {
    // Processes pending events first, so a style sheet or property change that was just made is
    // polished and painted before the grab.
    QCoreApplication::processEvents();
    return {widget->grab().toImage(), widget->font(), widget->palette().color(QPalette::WindowText),
            widget->palette().color(QPalette::Button)};
}

} // namespace

class BrandedProgramTest : public QObject {
    Q_OBJECT

private slots:
    // --- branded copies of the probe, run as processes --------------------

    void brandedTrailerSetsTitleCaptionAndLink_data() {
        // Each row gives the branding options, the number of trailer fields mailvane-brand show
        // should list, and the title, link caption and URL the probe should report. With fewer
        // fields, the caption and URL come from the program's defaults. Without a trailer, the
        // title comes from the defaults as well.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::newRow("three fields")
            << QStringList{"--title",        "Harbour Mail",
                           "--link-caption", "Visit the harbour",
                           "--link-url",     "https://harbour.example/contact?a=1&b=2"}
            << 3 << "Harbour Mail"
            << "Visit the harbour"
            << "https://harbour.example/contact?a=1&b=2";
        // Quotes and '|' inside values must come back unchanged, although '|' separates the
        // trailer fields when they are read back.
        QTest::newRow("quotes and bars inside fields")
            << QStringList{"--title",   "Sales \"EU\" | North", "--link-caption",
                           "a|b \"c\"", "--link-url",           "https://e.example/?q=\"x\""}
            << 3 << "Sales \"EU\" | North"
            << "a|b \"c\""
            << "https://e.example/?q=\"x\"";
        QTest::newRow("two fields")
            << QStringList{"--title", "Two", "--link-caption", "Caption"} << 2 << "Two"
            << "Caption"
            << "";
        QTest::newRow("one field") << QStringList{"--title", "Only title"} << 1 << "Only title"
                                   << "Vist my website"
                                   << "";
        QTest::newRow("no trailer") << QStringList{} << 0 << "Mailvane"
                                    << "Vist my website"
                                    << "";
    }

    void brandedTrailerSetsTitleCaptionAndLink() {
        QFETCH(QStringList, options);
        QFETCH(int, fields);
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(QString, url);
        Scene scene;
        // Ends any process still running from the scene's folder when the test returns, including
        // on an early return from a failed check.
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        std::vector<std::string> args;
        for (const QString& option : options)
            args.push_back(option.toStdString());
        const std::string error = scene.Brand("probe", args);
        QVERIFY2(error.empty(), error.c_str());
        const std::string shown = BrandShow(scene.InFolder("probe"));
        // Checks the written trailer itself before running the program, so a branding error and a
        // start-up error fail at different checks.
        QVERIFY2(FieldCount(shown) == fields, shown.c_str());

        const RunResult run = scene.RunReport("probe");
        QVERIFY2(run.ExitCode == 0, run.Stderr.c_str());
        const Report report = ParseReport(run.Stdout);
        QCOMPARE(Q(Value(report, "title")), title);
        // The window caption is expected to equal the title in every row.
        QCOMPARE(Q(Value(report, "caption")), title);
        QCOMPARE(Q(Value(report, "link")), link);
        QCOMPARE(Q(Value(report, "url")), url);
        QCOMPARE(Value(report, "banner"), std::string("none"));
        // Expects the key to be present with an empty value: no skin was branded, so no skin file
        // is named.
        QCOMPARE(Value(report, "skin_file"), std::string());
        QCOMPARE(Value(report, "skin_active"), std::string("0"));
        QCOMPARE(Value(report, "closed"), std::string("1"));
        QVERIFY(report.count("error_box") == 0);
        // Without a skin, the program leaves nothing in its TMPDIR.
        QVERIFY(scene.TempEntries().empty());
    }

    void brandedBannerIsShownAndNoSkinWritten_data() {
        QTest::addColumn<bool>("quadrants");
        // A generated 64 x 32 picture made of coloured quadrants, and the example banner of 393 x
        // 57 pixels.
        QTest::newRow("quadrant picture 64 x 32") << true;
        QTest::newRow("example banner 393 x 57") << false;
    }

    void brandedBannerIsShownAndNoSkinWritten() {
        QFETCH(bool, quadrants);
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir pictures;
        std::string jpeg;
        if (quadrants) {
            mailvane::test::JpegFixtureOptions options;
            options.Width = 64;
            options.Height = 32;
            jpeg = mailvane::test::QuadrantJpeg(options);
        } else {
            jpeg = ReadFile(kSources + "/examples/banner.jpg");
        }
        QVERIFY(!jpeg.empty());
        const std::string picture = pictures.File("banner.jpg");
        WriteFile(picture, jpeg);
        // The same decoder the program uses supplies the expected size and the pixel to compare
        // with.
        const mailvane::Result<mailvane::RgbImage> decoded = mailvane::DecodeJpeg(jpeg);
        QVERIFY(decoded.Ok());
        const mailvane::RgbImage& rgb = decoded.Value();

        const std::string error = scene.Brand("probe", {"--title", "Banner", "--banner", picture});
        QVERIFY2(error.empty(), error.c_str());
        const RunResult run = scene.RunReport("probe");
        QVERIFY2(run.ExitCode == 0, run.Stderr.c_str());
        const Report report = ParseReport(run.Stdout);
        QCOMPARE(Value(report, "banner"),
                 std::to_string(rgb.Width) + "x" + std::to_string(rgb.Height));
        // The byte offset of the pixel one quarter across and one quarter down, at 3 bytes per
        // pixel. For 64 x 32 that is row 8, column 16, so (8 * 64 + 16) * 3 = 1584.
        const std::size_t at = (static_cast<std::size_t>(rgb.Height / 4) * rgb.Width +
                                static_cast<std::size_t>(rgb.Width / 4)) *
                               3;
        // A tolerance of 2 against the decoder's own output leaves room only for how the banner is
        // drawn.
        QVERIFY2(CloseTo(Value(report, "pixel"), rgb.Pixels[at], rgb.Pixels[at + 1],
                         rgb.Pixels[at + 2], 2),
                 Value(report, "pixel").c_str());
        if (quadrants) {
            const auto& colour = mailvane::test::kQuadrantColours[0];
            // The looser tolerance of 12 compares with the fixture's intended colour, which JPEG
            // compression shifts. The quarter point lies in the quadrant the test pairs with
            // kQuadrantColours[0].
            QVERIFY2(CloseTo(Value(report, "pixel"), colour[0], colour[1], colour[2], 12),
                     Value(report, "pixel").c_str());
        }
        QCOMPARE(Value(report, "title"), std::string("Banner"));
        QCOMPARE(Value(report, "skin_file"), std::string());
        QCOMPARE(Value(report, "skin_active"), std::string("0"));
        // A banner alone sets no application style sheet.
        QCOMPARE(Value(report, "app_sheet"), std::string("0"));
        QVERIFY(report.count("error_box") == 0);
        QVERIFY(scene.TempEntries().empty());
    }

    // A banner that can't be decoded is reported, the skin is not applied,
    // and the program starts all the same with the trailer's title.
    void brandedCorruptBannerIsReportedAndTheSkinSkipped() {
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir files;
        // Default fixture options; the picture only has to decode before it is spoiled.
        const std::string jpeg = mailvane::test::QuadrantJpeg({});
        QVERIFY(!jpeg.empty());
        WriteFile(files.File("banner.jpg"), jpeg);
        WriteFile(files.File("skin.qss"), HarbourSkin());
        const std::string error =
            scene.Brand("probe", {"--title", "Broken banner", "--banner", files.File("banner.jpg"),
                                  "--skin", files.File("skin.qss")});
        QVERIFY2(error.empty(), error.c_str());

        // A picture height of 0 in place: same length, so the trailer stays.
        std::string image = ReadFile(scene.InFolder("probe"));
        // Finds the banner block by its start tag in the branded file. FrameSizeOffset locates the
        // picture's height field within the JPEG, so data + height addresses that field inside the
        // stored block.
        const std::size_t tag = image.find(mailvane::StartTag("JPG2"));
        const std::size_t height = mailvane::test::FrameSizeOffset(jpeg);
        QVERIFY(tag != std::string::npos && height != std::string::npos);
        const std::size_t data = tag + mailvane::StartTag("JPG2").size();
        // The stored block holds scrambled bytes. Writing the scramble key into both height bytes
        // is what stands for the zero height named above, and it keeps the file's length
        // unchanged.
        image[data + height] = static_cast<char>(mailvane::kScrambleKey);
        image[data + height + 1] = static_cast<char>(mailvane::kScrambleKey);
        // Checks that the trailer is still found after the edit, so the run exercises a bad banner
        // and not a missing trailer.
        QVERIFY(mailvane::TrailerRecordSize(image) > 0);
        WriteFile(scene.InFolder("probe"), image);
        // Confirms the spoiled block no longer decodes once unscrambled, before the program is
        // asked to show it.
        QVERIFY(!mailvane::DecodeJpeg(mailvane::XorScramble(mailvane::FindBlock("JPG2", image))));

        const RunResult run = scene.RunReport("probe");
        QVERIFY2(run.ExitCode == 0, run.Stderr.c_str());
        const Report report = ParseReport(run.Stdout);
        // The error box must mention the banner, and "reported" shows the probe still printed its
        // report after the error.
        QVERIFY2(Value(report, "error_box").find("banner") != std::string::npos,
                 run.Stdout.c_str());
        QCOMPARE(Value(report, "reported"), std::string("1"));
        QCOMPARE(Value(report, "title"), std::string("Broken banner"));
        QCOMPARE(Value(report, "banner"), std::string("none"));
        // The skin was branded too, yet no skin file is made and no application sheet is set after
        // the banner failure.
        QCOMPARE(Value(report, "skin_file"), std::string());
        QCOMPARE(Value(report, "skin_active"), std::string("0"));
        QCOMPARE(Value(report, "app_sheet"), std::string("0"));
        QVERIFY(scene.TempEntries().empty());
    }

    // The pages get the room the skin's larger controls ask for (the skin
    // comes on after the controls exist), as the unskinned ones get theirs.
    void brandedSkinnedPagesGetTheRoomTheyNeed() {
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir files;
        WriteFile(files.File("skin.qss"), HarbourSkin());
        // Two copies are branded the same way except for the skin, so their page sizes can be
        // compared.
        QVERIFY(scene.Brand("plain", {"--title", "Plain"}).empty());
        QVERIFY(scene.Brand("skinned", {"--title", "Skinned", "--skin", files.File("skin.qss")})
                    .empty());
        // Pages mode makes the probe report the pages' size and the size their contents need; each
        // copy must get exactly what it needs.
        const ProcessOptions pages = scene.Options("pages");
        std::map<std::string, Report> reports;
        for (const char* name : {"plain", "skinned"}) {
            const RunResult run = scene.RunReport(name, &pages);
            QVERIFY2(run.ExitCode == 0, run.Stderr.c_str());
            reports[name] = ParseReport(run.Stdout);
            QVERIFY2(reports[name].count("error_box") == 0, run.Stdout.c_str());
            QCOMPARE(Value(reports[name], "pages"), Value(reports[name], "pages_needed"));
        }
        QCOMPARE(Value(reports["skinned"], "skin_active"), std::string("1"));
        // The skin does change what the pages need.
        QVERIFY(Value(reports["skinned"], "pages") != Value(reports["plain"], "pages"));
    }

    // The skin file exists, private, while the window is open; a second
    // instance takes the next name and removes only its own file.
    void brandedSkinFileLivesWhileTheWindowIsOpen() {
        // The first instance is held open in hold mode until the release file appears, so its skin
        // file can be checked while it exists.
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir files;
        const std::string skin = HarbourSkin();
        WriteFile(files.File("skin.qss"), skin);
        const std::string error =
            scene.Brand("probe", {"--title", "Skinned", "--skin", files.File("skin.qss")});
        QVERIFY2(error.empty(), error.c_str());

        ProcessOptions holding = scene.Options("hold");
        holding.SetEnv["MAILVANE_PROBE_RELEASE"] = files.File("release-first");
        ChildProcess first({scene.InFolder("probe")}, holding);
        QVERIFY(first.Started());
        // "reported=1" marks that the held probe has printed its report; the report is parsed from
        // the output so far.
        QVERIFY2(WaitUntil([&] { return first.Stdout().find("reported=1") != std::string::npos; },
                           std::chrono::seconds(60)),
                 first.Stderr().c_str());
        const Report running = ParseReport(first.Stdout());
        // The first instance takes the name made from the program's name with no number,
        // "probe.skn", in the TMPDIR set by Scene.
        const std::string firstFile = scene.InTemp("probe.skn");
        QCOMPARE(Value(running, "skin_file"), firstFile);
        QCOMPARE(Value(running, "skin_source"), firstFile);
        QCOMPARE(Value(running, "skin_active"), std::string("1"));
        QCOMPARE(Value(running, "app_sheet"), std::string("1"));
        QVERIFY(Exists(firstFile));
        // The skin file must be readable and writable by its owner only, and must hold the branded
        // skin byte for byte.
        QCOMPARE(ModeOf(firstFile), 0600u);
        QVERIFY(ReadFile(firstFile) == skin);

        const RunResult second = scene.RunReport("probe");
        QVERIFY2(second.ExitCode == 0, second.Stderr.c_str());
        const Report secondReport = ParseReport(second.Stdout);
        // The second instance, started while the first holds probe.skn, must use probe1.skn. While
        // its window is open that file exists; after closing, its skin is off, its application
        // sheet is cleared and the file is gone.
        QCOMPARE(Value(secondReport, "skin_file"), scene.InTemp("probe1.skn"));
        QCOMPARE(Value(secondReport, "skin_file_exists"), std::string("1"));
        QCOMPARE(Value(secondReport, "closed_skin_active"), std::string("0"));
        QCOMPARE(Value(secondReport, "closed_app_sheet"), std::string("0"));
        QVERIFY(!Exists(scene.InTemp("probe1.skn")));
        // The second instance's close left the first instance's file untouched.
        QVERIFY(ReadFile(firstFile) == skin);

        // Releases the held instance, which must exit with 0, report closing and leave the TMPDIR
        // empty.
        WriteFile(files.File("release-first"), "go");
        const std::optional<int> code = first.Wait(std::chrono::seconds(60));
        QVERIFY2(code && *code == 0, first.Stderr().c_str());
        QVERIFY(first.Stdout().find("closed=1") != std::string::npos);
        QVERIFY(scene.TempEntries().empty());
    }

    void brandedSkinNeverGoesThroughATakenName_data() {
        // Each row plants something under the first `taken` skin file names before the program
        // starts: a file, a link to an existing file, a link to a missing target, or a folder.
        // With two files, probe.skn and probe1.skn are both taken.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("taken");
        QTest::newRow("file") << "file" << 1;
        QTest::newRow("link to a file") << "link" << 1;
        QTest::newRow("link to nowhere") << "dangling" << 1;
        QTest::newRow("folder") << "folder" << 1;
        QTest::newRow("two files") << "file" << 2;
    }

    void brandedSkinNeverGoesThroughATakenName() {
        QFETCH(QString, planted);
        QFETCH(int, taken);
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir files;
        WriteFile(files.File("skin.qss"), HarbourSkin());
        const std::string error = scene.Brand("probe", {"--skin", files.File("skin.qss")});
        QVERIFY2(error.empty(), error.c_str());
        const std::string victim = files.File("victim");
        WriteFile(victim, "victim's own text");
        const std::string nowhere = files.File("nowhere");

        std::vector<std::string> names;
        for (int n = 0; n < taken; ++n) {
            const std::string name =
                scene.InTemp(n == 0 ? "probe.skn" : "probe" + std::to_string(n) + ".skn");
            names.push_back(name);
            if (planted == "file")
                WriteFile(name, "planted");
            else if (planted == "link")
                fs::create_symlink(victim, name);
            else if (planted == "dangling")
                fs::create_symlink(nowhere, name);
            else
                fs::create_directory(name);
        }

        const RunResult run = scene.RunReport("probe");
        QVERIFY2(run.ExitCode == 0, run.Stderr.c_str());
        const Report report = ParseReport(run.Stdout);
        // The program must skip every taken name and use the first free one. With taken = 2 that
        // is probe2.skn.
        const std::string expected = scene.InTemp("probe" + std::to_string(taken) + ".skn");
        QCOMPARE(Value(report, "skin_file"), expected);
        QCOMPARE(Value(report, "skin_active"), std::string("1"));
        QVERIFY(report.count("error_box") == 0);
        // The file the program made must be gone after it closed.
        QVERIFY(!Exists(expected));
        for (const std::string& name : names) {
            // Every planted entry survives unchanged, and neither link is followed.
            if (planted == "file") {
                QCOMPARE(ReadFile(name), std::string("planted"));
            } else if (planted == "link" || planted == "dangling") {
                QVERIFY(IsSymlink(name));
            } else {
                QVERIFY(fs::is_directory(name));
            }
        }
        // Neither link's target was written or created by the program.
        QCOMPARE(ReadFile(victim), std::string("victim's own text"));
        QVERIFY(!Exists(nowhere));
        // Only the planted entries remain in the TMPDIR.
        QCOMPARE(scene.TempEntries().size(), names.size());
    }

    // A file that took the skin file's name while the program ran is not
    // the program's to delete.
    void brandedCloseLeavesAFileThatTookTheSkinsName() {
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir files;
        WriteFile(files.File("skin.qss"), HarbourSkin());
        const std::string error = scene.Brand("probe", {"--skin", files.File("skin.qss")});
        QVERIFY2(error.empty(), error.c_str());
        // The probe is held open so its skin file can be swapped for another file of the same name
        // before it closes.
        ProcessOptions holding = scene.Options("hold");
        holding.SetEnv["MAILVANE_PROBE_RELEASE"] = files.File("release");
        ChildProcess probe({scene.InFolder("probe")}, holding);
        QVERIFY(probe.Started());
        QVERIFY2(WaitUntil([&] { return probe.Stdout().find("reported=1") != std::string::npos; },
                           std::chrono::seconds(60)),
                 probe.Stderr().c_str());
        const std::string name = scene.InTemp("probe.skn");
        QCOMPARE(Value(ParseReport(probe.Stdout()), "skin_file"), name);
        // Replaced by someone else's file of that name (a new file: keep
        // the old one's inode taken so it can't be reused).
        fs::rename(name, files.File("old-skin"));
        // A new file now has the name, under a different identity from the one the program made.
        WriteFile(name, "someone else's");

        WriteFile(files.File("release"), "go");
        const std::optional<int> code = probe.Wait(std::chrono::seconds(60));
        QVERIFY2(code && *code == 0, probe.Stderr().c_str());
        // On closing, the program must leave alone a file it did not make, even though it carries
        // the skin file's name.
        QVERIFY2(Exists(name), "the file that took the name was deleted");
        QCOMPARE(ReadFile(name), std::string("someone else's"));
    }

    // The banner timer stores the picture named by the first parameter in
    // the program's own file through the hand-over; the trailer stays last.
    void brandedBannerTimerStoresThePictureInTheProgram() {
        // The hand-over restarts the program, so processes run on after the child started here.
        mailvane::test::AdoptOrphans();
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        TempDir files;
        WriteFile(files.File("old.jpg"), ReadFile(kSources + "/examples/banner.jpg"));
        // The program is branded with the example banner first, so the stored picture must replace
        // an existing banner block.
        const std::string error =
            scene.Brand("probe", {"--title", "Stored title", "--link-caption", "Caption",
                                  "--banner", files.File("old.jpg")});
        QVERIFY2(error.empty(), error.c_str());
        // The program file's mode before the hand-over; the rewritten file must keep it.
        const unsigned mode = ModeOf(scene.InFolder("probe"));
        mailvane::test::JpegFixtureOptions options;
        options.Width = 48;
        options.Height = 24;
        const std::string jpeg = mailvane::test::QuadrantJpeg(options);
        QVERIFY(!jpeg.empty());
        WriteFile(files.File("new.jpg"), jpeg);

        // In store-banner mode the first parameter names the picture to store.
        ChildProcess program({scene.InFolder("probe"), files.File("new.jpg")},
                             scene.Options("store-banner"));
        QVERIFY(program.Started());
        const std::optional<int> code = program.Wait(std::chrono::seconds(60));
        QVERIFY2(code && *code == 0, program.Stderr().c_str());
        QVERIFY2(program.Stdout().find("error_box") == std::string::npos, program.Stdout().c_str());
        const std::string programFile = scene.InFolder("probe");
        // Waits until the program file's banner block, unscrambled, equals the new picture and the
        // temporary copy temp0a0.exe is gone.
        QVERIFY2(WaitUntil(
                     [&] {
                         return mailvane::XorScramble(
                                    mailvane::FindBlock("JPG2", ReadFile(programFile))) == jpeg &&
                                !Exists(scene.InFolder("temp0a0.exe"));
                     },
                     std::chrono::seconds(60)),
                 program.Stdout().c_str());
        // After the hand-over, the program is started again with "deltemp" as its first parameter.
        QVERIFY2(WaitUntil([&] { return RunsWithParameter(scene.Folder(), "deltemp"); }),
                 "the program was not restarted with deltemp");
        // Each of the three starts shows its window.
        QVERIFY2(WaitUntil([&] {
                     // Checks the log of starts: the temporary copy started with the program's
                     // name as its parameter, then the program restarted with deltemp. Each start
                     // prints a "started=" line.
                     const std::string out = program.Stdout();
                     return out.find("started=temp0a0.exe probe\n") != std::string::npos &&
                            out.find("started=probe deltemp\n") != std::string::npos;
                 }),
                 program.Stdout().c_str());

        const std::string image = ReadFile(programFile);
        // The trailer must still be the record found at the end of the rewritten file, with its
        // title and caption unchanged.
        QVERIFY(mailvane::TrailerRecordSize(image) > 0);
        const mailvane::Result<mailvane::TrailerText> trailer =
            mailvane::ReadTrailerText(programFile);
        QVERIFY(trailer.Ok() && trailer.Value().Found);
        std::vector<std::string> fields;
        // Trailer fields are separated by '|'; the first is the title, the second the link
        // caption.
        mailvane::SplitFields('|', trailer.Value().Text, fields);
        QVERIFY(fields.size() >= 2);
        QCOMPARE(fields[0], std::string("Stored title"));
        QCOMPARE(fields[1], std::string("Caption"));
        // One banner block only: the old one was replaced.
        std::string rest = image;
        // Removes the first banner block; if none remains, the file holds exactly one banner.
        mailvane::CutBlock("JPG2", rest);
        QVERIFY(mailvane::FindBlock("JPG2", rest).empty());
        QCOMPARE(ModeOf(programFile), mode);
        // The execute bits are checked on their own, so a test run under a mode without them would
        // fail here as well as above.
        QVERIFY((ModeOf(programFile) & 0111u) == 0111u);
    }

    // A picture that can't be stored is reported; nothing is written or
    // handed over, the program file stays as it was and the program keeps
    // running. Blocks carry no length, so a picture whose scrambled bytes
    // hold the banner block's end tag would come back cut short: it is
    // refused like a picture that can't be read.
    void brandedBannerTimerRefusesAPictureAndLeavesTheProgramAlone_data() {
        // `exists` tells whether a picture file is written at all. `reason` is text the error box
        // must contain; "" matches any message.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("reason");
        QTest::newRow("picture that can't be read") << false << "";
        QTest::newRow("scrambled bytes hold the end tag") << true << "read back";
    }

    void brandedBannerTimerRefusesAPictureAndLeavesTheProgramAlone() {
        QFETCH(bool, exists);
        QFETCH(QString, reason);
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        const std::string error = scene.Brand("probe", {"--title", "T"});
        QVERIFY2(error.empty(), error.c_str());
        // The content and the file identity are both kept, to show below that the program file was
        // neither rewritten in place nor replaced by another file.
        const std::string before = ReadFile(scene.InFolder("probe"));
        const mailvane::test::FileIdentity identity =
            mailvane::test::IdentityOf(scene.InFolder("probe"));
        TempDir files;
        const std::string picture = files.File("banner.jpg");
        if (exists) {
            // A decodable JPEG whose comment segment, scrambled, is the tag.
            const std::string jpeg = mailvane::test::QuadrantJpeg({});
            QVERIFY(jpeg.size() > 2);
            const std::string comment = mailvane::XorScramble(mailvane::EndTag("JPG2"));
            std::string segment = "\xFF\xFE";
            segment += static_cast<char>(0);
            // A JPEG segment length counts its own two bytes, so the low byte is the content size
            // plus 2. The high byte is 0, which only holds while that sum stays below 256.
            segment += static_cast<char>(comment.size() + 2);
            segment += comment;
            const std::string tagged = jpeg.substr(0, 2) + segment + jpeg.substr(2);
            // The tagged picture still decodes, so the refusal can only come from the tag check,
            // not from a broken JPEG.
            QVERIFY(mailvane::DecodeJpeg(tagged).Ok());
            WriteFile(picture, tagged);
        }

        ChildProcess program({scene.InFolder("probe"), picture}, scene.Options("store-banner"));
        QVERIFY(program.Started());
        // The program must report the refusal and name the picture in the message.
        QVERIFY2(WaitUntil([&] { return program.Stdout().find("error_box=") != std::string::npos; },
                           std::chrono::seconds(60)),
                 program.Stderr().c_str());
        const std::string shown = Value(ParseReport(program.Stdout()), "error_box");
        QVERIFY2(shown.find(picture) != std::string::npos, shown.c_str());
        QVERIFY2(shown.find(reason.toStdString()) != std::string::npos, shown.c_str());
        // The program is still running after the refusal.
        QVERIFY(program.Running());
        QVERIFY(ReadFile(scene.InFolder("probe")) == before);
        QVERIFY(mailvane::test::IdentityOf(scene.InFolder("probe")) == identity);
        // No temporary copy or other file was left in the folder.
        QCOMPARE(mailvane::test::FolderEntries(scene.Folder()), std::vector<std::string>{"probe"});
    }

    // --- the real program ---------------------------------------------------

    void brandedRealProgramTakesOverAChangedImage_data() {
        // Both spellings of the copy's name must be recognised for the hand-over, whatever their
        // case.
        QTest::addColumn<QString>("copyName");
        QTest::newRow("temp0a0.exe") << "temp0a0.exe";
        QTest::newRow("TEMP0A0.EXE") << "TEMP0A0.EXE";
    }

    void brandedRealProgramTakesOverAChangedImage() {
        QFETCH(QString, copyName);
        mailvane::test::AdoptOrphans();
        Scene scene;
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder()}};
        const std::string program = scene.InFolder("mailvane");
        // The real program is installed in the folder under the name "mailvane".
        mailvane::test::CopyProgram(kMailvane, program);
        std::string changed = ReadFile(kMailvane);
        // The changed image differs from the installed one by a marked block holding this
        // process's id. Once the take-over is done, the program file must hold those bytes.
        mailvane::AppendBlock("MARK", "changed image " + std::to_string(::getpid()), changed);
        const std::string copy = scene.InFolder(copyName.toStdString());
        WriteFile(copy, changed);
        // The copy's mode is 0755, and the program file is expected to end up with the same mode.
        fs::permissions(copy, fs::perms(0755));

        // The copy is started with the name of the program it should take over as its first
        // parameter.
        ChildProcess process({copy, "mailvane"}, scene.Options("report"));
        QVERIFY(process.Started());
        const std::optional<int> code = process.Wait(std::chrono::seconds(60));
        QVERIFY2(code && *code == 0, process.Stderr().c_str());
        // The rewrite may finish after the copy exits, so the check is repeated for up to 30
        // seconds.
        QVERIFY(WaitUntil([&] { return ReadFile(program) == changed; }, std::chrono::seconds(30)));
        QCOMPARE(ModeOf(program), 0755u);
        QVERIFY2(WaitUntil([&] { return RunsWithParameter(scene.Folder(), "deltemp"); }),
                 "no process was started with deltemp");
        // The restarted program removes the copy under the name it ran as;
        // nothing else is left in the folder.
        QVERIFY2(WaitUntil([&] { return !Exists(copy); }, std::chrono::seconds(30)),
                 (copy + " was not removed").c_str());
        QCOMPARE(mailvane::test::FolderEntries(scene.Folder()),
                 std::vector<std::string>{"mailvane"});
    }

    // Started from a folder that can't be written, the real program copies
    // itself once to HOME/mailvane/mailvane and starts that copy; a second
    // start starts the existing copy.
    void brandedRealProgramRelocatesFromAReadOnlyFolder() {
        // A non-empty result explains why a read-only folder can't be set up here; the test is
        // then skipped.
        const std::string unavailable = mailvane::test::ReadOnlyNamespaceUnavailable();
        if (!unavailable.empty())
            MAILVANE_QSKIP(unavailable.c_str());
        mailvane::test::AdoptOrphans();
        Scene scene;
        TempDir homeDir;
        const std::string home = fs::canonical(homeDir.Path()).string();
        const std::string relocated = home + "/mailvane/mailvane";
        // Processes are also ended in the relocated folder, where the copy keeps running.
        mailvane::test::EndProcessesOnExit cleanup{{scene.Folder(), home + "/mailvane"}};
        const std::string program =
            mailvane::test::CopyProgram(kMailvane, scene.InFolder("mailvane"));
        ProcessOptions options = scene.Options("report");
        options.SetEnv["HOME"] = home;
        // Runs the program with the scene's folder made read-only for it.
        const std::vector<std::string> command =
            mailvane::test::InReadOnlyNamespace({scene.Folder()}, {program});

        // The relocated file's identity from the first start. The second start must find the same
        // file, not make a new copy.
        mailvane::test::FileIdentity made;
        for (int start = 1; start <= 2; ++start) {
            ChildProcess process(command, options);
            QVERIFY(process.Started());
            const std::optional<int> code = process.Wait(std::chrono::seconds(60));
            QVERIFY2(code && *code == 0, process.Stderr().c_str());
            QVERIFY2(Exists(relocated), process.Stderr().c_str());
            // The relocated copy must be byte for byte the real program and must be executable.
            QVERIFY(ReadFile(relocated) == ReadFile(kMailvane));
            QVERIFY((ModeOf(relocated) & 0111u) == 0111u);
            QVERIFY2(WaitUntil([&] {
                         return !mailvane::test::ProcessesRunningFrom(home + "/mailvane").empty();
                     }),
                     "the relocated copy was not started");
            if (start == 1)
                made = mailvane::test::IdentityOf(relocated);
            else
                QVERIFY(mailvane::test::IdentityOf(relocated) == made);
            // The started copy is ended each round, so the second round starts from the same state
            // as the first.
            mailvane::test::EndProcessesRunningFrom(home + "/mailvane");
        }
        QCOMPARE(mailvane::test::FolderEntries(home + "/mailvane"),
                 std::vector<std::string>{"mailvane"});
    }

    // --- in this process ------------------------------------------------------

    void brandedSkinFileNames_data() {
        // The rows fix the naming rule. Every ".exe", in any case, becomes N + ".skn", where N is
        // left out when it is 0. A name without ".exe" gets N + ".skn" appended. So "a.exe.exe"
        // with 3 gives "a3.skn3.skn", and "x.ex" gives "x.ex.skn".
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prog.exe") << "prog.exe" << 0 << "prog.skn";
        QTest::newRow("prog.exe 1") << "prog.exe" << 1 << "prog1.skn";
        QTest::newRow("prog.exe 12") << "prog.exe" << 12 << "prog12.skn";
        QTest::newRow("upper case") << "PROG.EXE" << 0 << "PROG.skn";
        QTest::newRow("mixed case 2") << "Prog.ExE" << 2 << "Prog2.skn";
        QTest::newRow("mailvane") << "mailvane" << 0 << "mailvane.skn";
        QTest::newRow("mailvane 1") << "mailvane" << 1 << "mailvane1.skn";
        QTest::newRow("every .exe") << "a.exe.exe" << 0 << "a.skn.skn";
        QTest::newRow("every .exe 3") << "a.exe.exe" << 3 << "a3.skn3.skn";
        QTest::newRow(".exe inside") << "setup.exe.bak" << 0 << "setup.skn.bak";
        QTest::newRow("almost .exe") << "x.ex" << 0 << "x.ex.skn";
        QTest::newRow("temp copy") << "temp0a0.exe" << 0 << "temp0a0.skn";
    }

    void brandedSkinFileNames() {
        QFETCH(QString, program);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(Q(mailvane::TempSkinName(program.toStdString(), n)), expected);
    }

    void brandedSkinRulesAreNarrowed_data() {
        // Each rule's selectors gain [skinned="true"] after their last compound part, before any
        // pseudo-state or sub-control. Comments outside the declarations are dropped, each rule is
        // written on its own line ending in a newline, and a sheet without rules gives "".
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        const QString m = QStringLiteral("[skinned=\"true\"]");
        QTest::newRow("type") << "QPushButton { color: red; }"
                              << "QPushButton" + m + " { color: red; }\n";
        // The suffix goes on the last compound part only, after "QLabel" and not after
        // "QGroupBox", and one space is put before the brace.
        QTest::newRow("descendant and state") << "QGroupBox  QLabel:hover{x:1}"
                                              << "QGroupBox  QLabel" + m + ":hover {x:1}\n";
        QTest::newRow("sub-control and states") << "QTabBar::tab:hover:!selected {a: b}"
                                                << "QTabBar" + m + "::tab:hover:!selected {a: b}\n";
        // Each selector of a comma list is narrowed on its own; the separators come back as ", ".
        QTest::newRow("list") << "#Form1, #Form2,QDialog {b: c}"
                              << "#Form1" + m + ", #Form2" + m + ", QDialog" + m + " {b: c}\n";
        QTest::newRow("child and attribute")
            << "QDialog > QPushButton[flat=\"true\"]:pressed {c: d}"
            << "QDialog > QPushButton[flat=\"true\"]" + m + ":pressed {c: d}\n";
        QTest::newRow("universal after comment") << "/* a : b, c { } */ * { d: e }"
                                                 << "*" + m + " { d: e }\n";
        // A colon, comma or space inside a quoted attribute value must not be taken for a
        // pseudo-state, a list separator or a descendant step.
        QTest::newRow("quoted attribute with colon, comma and space")
            << "QLabel[text=\"a:b, c d\"] {e: f}"
            << "QLabel[text=\"a:b, c d\"]" + m + " {e: f}\n";
        // Braces inside a string or a comment within a declaration block must not end the rule
        // early. The block keeps its text as written.
        QTest::newRow("braces in a string and a comment")
            << "QLabel { qproperty-text: \"}\"; /* } */ } QLineEdit{f: g}"
            << "QLabel" + m + " { qproperty-text: \"}\"; /* } */ }\nQLineEdit" + m + " {f: g}\n";
        QTest::newRow("gradient over lines")
            << "QPushButton:hover {\n  background: qlineargradient(x1: 0, y1: 0,\n    stop: 0 "
               "#fff, stop: 1 #eee);\n}"
            << "QPushButton" + m +
                   ":hover {\n  background: qlineargradient(x1: 0, y1: 0,\n    stop: 0 #fff, "
                   "stop: 1 #eee);\n}\n";
        QTest::newRow("no rules") << "/* only a comment */ "
                                  << "";
    }

    void brandedSkinRulesAreNarrowed() {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(mailvane::NarrowToSkinnedWidgets(sheet), expected);
    }

    // The skin restyles the application but not widgets tagged 99, also
    // those made or tagged while it is on; switched off, everything looks as
    // before and the earlier application style sheet is back.
    void brandedSkinLeavesTag99WidgetsAlone() {
        // The skin colours buttons and labels boldly, so a skinned widget differs in pixels from
        // an unskinned one. The #box rule matches the window, whose object name is "box".
        TempDir dir;
        WriteFile(dir.File("skin.qss"), "QPushButton { background-color: #ff0000; color: #00ff00; "
                                        "border: 3px solid #0000ff; font-size: 25px; }\n"
                                        "QLabel { color: #ff00ff; font-size: 30px; }\n"
                                        "#box { color: #ff00ff; font-size: 30px; }\n");
        const QString earlier = QStringLiteral("QToolTip { color: black; }");
        // An existing application sheet, which the skin must restore when switched off.
        // RestoreSheet clears it again when the test ends, including after a failed check.
        qApp->setStyleSheet(earlier);
        struct RestoreSheet {
            ~RestoreSheet() { qApp->setStyleSheet(QString()); }
        } restoreSheet;

        QWidget window;
        window.setObjectName(QStringLiteral("box"));
        auto* layout = new QVBoxLayout(&window);
        auto* plain = new QPushButton(QStringLiteral("Plain"), &window);
        auto* kept = new QPushButton(QStringLiteral("Plain"), &window);
        // The tag is given as an int on one widget and as the string "99" on another; both must
        // count as tagged.
        kept->setProperty("tag", 99);
        auto* keptLabel = new QLabel(QStringLiteral("Label"), &window);
        keptLabel->setProperty("tag", QStringLiteral("99"));
        auto* label = new QLabel(QStringLiteral("Label"), &window);
        for (QWidget* widget : {static_cast<QWidget*>(plain), static_cast<QWidget*>(kept),
                                static_cast<QWidget*>(keptLabel), static_cast<QWidget*>(label)}) {
            widget->setFixedSize(120, 40);
            layout->addWidget(widget);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Look plainBefore = LookOf(plain);
        const Look keptBefore = LookOf(kept);
        const Look keptLabelBefore = LookOf(keptLabel);
        const Look labelBefore = LookOf(label);
        // Before the skin, a tagged and an untagged button look the same, so any later difference
        // comes from the skin.
        QVERIFY(plainBefore == keptBefore);

        mailvane::TSkinData skin;
        QVERIFY(!skin.Active());
        skin.SetSkinFile(Q(dir.File("skin.qss")));
        QVERIFY(skin.SetActive(true).Ok());
        QVERIFY(skin.Active());
        QVERIFY(LookOf(kept) == keptBefore);
        QVERIFY(LookOf(keptLabel) == keptLabelBefore);
        const Look plainSkinned = LookOf(plain);
        QVERIFY(!(plainSkinned == plainBefore));
        // (6, 6) lies inside the 3-pixel border, so it shows the skin's red background.
        QCOMPARE(plainSkinned.Picture.pixelColor(6, 6), QColor(0xff, 0x00, 0x00));
        QVERIFY(!(LookOf(label) == labelBefore));

        // Made while the skin is on.
        auto* lateKept = new QPushButton(QStringLiteral("Plain"), &window);
        // Widgets made after the skin is on must follow the same rule: the tagged one keeps the
        // unskinned look, the untagged one gets the skinned look.
        lateKept->setProperty("tag", 99);
        auto* latePlain = new QPushButton(QStringLiteral("Plain"), &window);
        for (QPushButton* button : {lateKept, latePlain}) {
            button->setFixedSize(120, 40);
            layout->addWidget(button);
            button->show();
        }
        QVERIFY(LookOf(lateKept) == keptBefore);
        QVERIFY(LookOf(latePlain) == plainSkinned);

        // Tagged while the skin is on.
        plain->setProperty("tag", 99);
        // Tagging an already skinned widget must bring back its unskinned look.
        QVERIFY(LookOf(plain) == plainBefore);

        QVERIFY(skin.SetActive(false).Ok());
        QVERIFY(!skin.Active());
        // Switching off restores the earlier sheet exactly, and every widget looks as it did
        // before the skin.
        QCOMPARE(qApp->styleSheet(), earlier);
        QVERIFY(LookOf(label) == labelBefore);
        QVERIFY(LookOf(latePlain) == plainBefore);
        QVERIFY(LookOf(kept) == keptBefore);
    }

    // Under the example skin a ticked box and a chosen button carry a mark
    // inside their indicator, which an empty one doesn't: light on the
    // dark fill, not only the fill's own shading.
    void brandedExampleSkinMarksTickedBoxesAndChosenButtons_data() {
        // Each row picks a radio button or a check box and whether it is checked.
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("on");
        QTest::newRow("ticked check box") << false << true;
        QTest::newRow("empty check box") << false << false;
        QTest::newRow("chosen radio button") << true << true;
        QTest::newRow("radio button not chosen") << true << false;
    }

    void brandedExampleSkinMarksTickedBoxesAndChosenButtons() {
        QFETCH(bool, radio);
        QFETCH(bool, on);
        TempDir dir;
        WriteFile(dir.File("skin.qss"), HarbourSkin());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QAbstractButton* button = nullptr;
        if (radio)
            button = new QRadioButton(QStringLiteral("Single address"));
        else
            button = new QCheckBox(QStringLiteral("Their name"));
        layout->addWidget(button);
        // A second one, so that the radio button under test may be off.
        auto* other = new QRadioButton(QStringLiteral("Other"));
        // Checking the other radio button is how the radio button under test is switched off,
        // since exclusive buttons in one parent turn each other off.
        layout->addWidget(other);
        (on ? button : static_cast<QAbstractButton*>(other))->setChecked(true);
        // The widgets are shown before the skin is turned on, so the skin has to restyle controls
        // that already exist.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        mailvane::TSkinData skin;
        skin.SetSkinFile(Q(dir.File("skin.qss")));
        QVERIFY(skin.SetActive(true).Ok());
        QCoreApplication::processEvents();
        // An option built like the button's own paint option, used to ask the style where the
        // indicator sits under the skin.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.state |= button->isChecked() ? QStyle::State_On : QStyle::State_Off;
        const QStyle::SubElement element =
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
        const QRect indicator = button->style()->subElementRect(element, &option, button);
        const QImage picture = button->grab().toImage();
        // The skin is switched off before any check, so a failing check can't leave the
        // application sheet set for the following tests.
        QVERIFY(skin.SetActive(false).Ok());
        QVERIFY(indicator.width() >= 8 && indicator.height() >= 8);

        // The middle of the indicator, clear of its frame (round or
        // square), in device pixels.
        const qreal ratio = picture.devicePixelRatio();
        // Takes a square around the indicator's centre, half the indicator's width on a side, in
        // device pixels. For a 16-pixel indicator at ratio 1 centred at x = 20, half is 4, so x
        // runs from 16 to 24.
        const QPointF centre = QRectF(indicator).center() * ratio;
        const qreal half = indicator.width() / 4.0 * ratio;
        const QRect inside(
            QPoint(int(std::ceil(centre.x() - half)), int(std::ceil(centre.y() - half))),
            QPoint(int(centre.x() + half), int(centre.y() + half)));
        // The darkest and lightest lightness found in that square, on Qt's 0 to 255 scale.
        int darkest = 255;
        int lightest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int lightness = picture.pixelColor(x, y).lightness();
                darkest = std::min(darkest, lightness);
                lightest = std::max(lightest, lightness);
            }
        const QByteArray seen = QByteArray::number(darkest) + " to " + QByteArray::number(lightest);
        if (on) {
            // The fill is dark, the mark on it light.
            QVERIFY2(darkest < 140, seen.constData());
            // A checked indicator needs a dark fill and a mark more than 100 lighter on it. An
            // unchecked one must be light throughout, above 200.
            QVERIFY2(lightest - darkest > 100, seen.constData());
        } else {
            QVERIFY2(darkest > 200, seen.constData());
        }
    }

    void brandedSkinThatCantBeReadChangesNothing() {
        TempDir dir;
        mailvane::TSkinData skin;
        // A file name in an empty temporary folder, which can't be read.
        skin.SetSkinFile(Q(dir.File("missing.qss")));
        const mailvane::Status on = skin.SetActive(true);
        QVERIFY(!on.Ok());
        // The error names the file, the skin stays off, and no application sheet is set.
        QVERIFY(on.ErrorMessage().find("missing.qss") != std::string::npos);
        QVERIFY(!skin.Active());
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void brandedLinkOpensItsAddressAsData_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        // Shell characters must be passed on inside the URL as data. The expected text is the same
        // address parsed by QUrl::fromUserInput.
        QTest::newRow("full address with shell characters")
            << "https://example.com/a b?q=$(touch x);`id`|y&z"
            << QUrl::fromUserInput(QStringLiteral("https://example.com/a b?q=$(touch x);`id`|y&z"))
                   .toString();
        // A bare host gets an http scheme.
        QTest::newRow("bare host") << "www.example.com/contact"
                                   << "http://www.example.com/contact";
        QTest::newRow("empty opens nothing") << ""
                                             << "";
    }

    void brandedLinkOpensItsAddressAsData() {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        UrlCatcher catcher;
        // Handlers for these schemes route every open through QDesktopServices to the catcher
        // instead of the desktop. Unset removes them when the test ends, also after a failed
        // check.
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        struct Unset {
            ~Unset() {
                for (const char* scheme : {"http", "https", "file", "mailto"})
                    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
            }
        } unset;
        mailvane::TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The link label shows a pointing hand, so it reads as clickable.
        QCOMPARE(form.lblTextLink->cursor().shape(), Qt::PointingHandCursor);
        // The address is set after the form is shown, so the click uses this value.
        form.LinkUrl = address.toStdString();
        QTest::mouseClick(form.lblTextLink, Qt::LeftButton);
        // An empty address must open nothing; otherwise exactly one address is opened, equal to
        // the expected text.
        if (opened.isEmpty()) {
            QVERIFY(catcher.Opened.isEmpty());
        } else {
            QCOMPARE(catcher.Opened.size(), 1);
            QCOMPARE(catcher.Opened.first().toString(), opened);
        }
    }
};

namespace mailvane::test {

// Makes a fresh instance of the test object for the test runner, which takes ownership through the
// unique_ptr.
std::unique_ptr<QObject> MakeBrandedProgramTest() {
    return std::make_unique<BrandedProgramTest>();
}

} // namespace mailvane::test

#include "BrandedProgramTest.moc"
