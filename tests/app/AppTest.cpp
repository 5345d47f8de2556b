// SPDX-License-Identifier: MIT
// Tests of the program's windows, run with the real widgets and the real
// modal dialogs (answered by ModalDriver): the main window's controls,
// layout and handlers, the recipient window, and builds from end to end.
// Run with `--screenshots DIR` it writes the README pictures instead.
#include "BrandedProgramTest.h"
#include "IconsTest.h"
#include "ModalDriver.h"
#include "ProgramFilesTest.h"
#include "TestObjects.h"
#include "app/Icons.h"
#include "app/Main.h"
#include "app/MultiEmails.h"
#include "app/WindowParts.h"
#include "generator/FormGenerator.h"
#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

using mailvane::TForm1;
using mailvane::TForm2;
using mailvane::test::MessageBoxSeen;
using mailvane::test::ModalDriver;
using mailvane::test::PromptSeen;
using mailvane::test::SaveDialogSeen;

namespace {

// The text colour the designed window gives the radio buttons, the four validation check boxes and
// Label4; mainWindowStartsInItsDesignedState compares each one's WindowText palette entry with it.
const QColor kNavy(0, 0, 128);

// The program's file name in the start-up tests: Windows starts only a
// name that ends in ".exe".
#ifdef _WIN32
const char* const kProgramFile = "mailvane.exe";
#else
// Elsewhere the bare name is used. PlaceProgram writes the real program under this name, and the
// temporary copy gets the same name as its argument, so both sides of a hand-over agree on it.
const char* const kProgramFile = "mailvane";
#endif

// The size is passed explicitly, so bytes after an embedded NUL are kept and the string needs no
// terminator. Conversion goes through the local 8-bit codec, the same way the tests build the
// strings they compare with.
QString FromBytes(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The full path of `name` inside the temporary folder, as a QString ready for dialog answers and
// QFile checks.
QString Path(const mailvane::test::TempDir& dir, const char* name) {
    return QString::fromStdString(dir.File(name));
}

// The lines of a saved script; fails the calling test when a line does not
// end in CR LF.
QStringList ScriptLines(const QString& path) {
    // The whole file is read as raw bytes, so line endings arrive untranslated and CR LF can be
    // told from a bare LF.
    const std::string bytes = mailvane::test::ReadFile(path.toStdString());
    QStringList lines;
    std::size_t start = 0;
    // A walk from line to line, for example over "a\r\nb\r\n": start 0 finds LF at 2 with CR at 1,
    // giving line "a" and start 3; LF at 5 gives "b" and start 6, which equals the size, so the
    // loop ends with two lines.
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        // Text after the last LF (npos), an LF at the very start of a line (no byte left for a CR)
        // and an LF without a CR before it all end the walk. The single marker line naming the
        // byte offset then fails whatever comparison or contains check the caller makes. Because
        // lf is greater than start here, reading bytes[lf - 1] stays inside the string.
        if (lf == std::string::npos || lf == start || bytes[lf - 1] != '\r')
            return {QStringLiteral("<line without CR LF at byte %1>").arg(start)};
        // The line without its CR: from start up to lf - 1, so its length is lf - 1 - start.
        lines << FromBytes(bytes.substr(start, lf - 1 - start));
        start = lf + 1;
    }
    // An empty file gives an empty list, not a marker.
    return lines;
}

// The lines joined by LF with no trailing newline, which is the shape toPlainText() returns for a
// snippet shown in Memo1. Comparing against this checks the view line for line.
QString Joined(const mailvane::StringList& lines) {
    QStringList out;
    for (const std::string& line : lines)
        out << FromBytes(line);
    return out.join(QLatin1Char('\n'));
}

// Caption of a control as the user reads it.
QString CaptionOf(QWidget* widget) {
    // A group box's caption is its title, not a "text" property.
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    // A tab page is a child of the tab widget's internal stacked widget, so the tab widget is the
    // page's grandparent. indexOf then finds the page, and the tab's text is what the user reads
    // as its caption.
    if (auto* tabs = qobject_cast<QTabWidget*>(
            widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)) {
        const int index = tabs->indexOf(widget);
        if (index >= 0)
            return tabs->tabText(index);
    }
    // Buttons, labels and line edits have a "text" property. Widgets without one (the tab widget
    // itself, the bevel frames, the plain-text memo, the list) get an invalid variant, which reads
    // as an empty string; the table rows with an empty caption rely on that.
    return widget->property("text").toString();
}

// The offscreen platform warns about window features it lacks (raise,
// size hints); those lines say nothing about the windows under test.
QtMessageHandler forwardMessage = nullptr;

// This handler is installed by initTestCase; forwardMessage holds the handler that was active
// before.
void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only warnings with this exact prefix are swallowed. Any other warning, and every message of
    // another type, is passed to the previous handler unchanged.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    forwardMessage(type, context, text);
}

} // namespace

namespace {

// Ends, by their ids, the programs a start-up test left running in a folder.
} // namespace

// The test object. init builds a fresh main window and recipient window before each test function
// and cleanup destroys them afterwards, so no state carries over from one test to the next.
class AppTest : public QObject {
    Q_OBJECT

private:
    // Owns the main window. form2_ is built on it and, as a child, is destroyed with it; the raw
    // pointer is never deleted here.
    std::unique_ptr<TForm1> form1_;
    // Set by init and cleared by cleanup after form1_.reset(), so it never points at a destroyed
    // window between tests.
    TForm2* form2_ = nullptr;

    // A copy of the real program under `name` in `dir`, runnable.
    static std::string PlaceProgram(const mailvane::test::TempDir& dir, const char* name) {
        // The copy is made from the bytes of the program under test (MAILVANE_PATH). Mode 0755
        // (owner read, write and execute; others read and execute) makes it runnable where POSIX
        // permissions apply.
        const std::string path = dir.File(name);
        mailvane::test::WriteFile(path, mailvane::test::ReadFile(MAILVANE_PATH));
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path;
    }

    // Child processes run on the offscreen platform, so they need no display, and they start in
    // the temporary folder, which the start-up tests then inspect.
    static mailvane::test::ProcessOptions Offscreen(const mailvane::test::TempDir& dir) {
        mailvane::test::ProcessOptions options;
        options.SetEnv["QT_QPA_PLATFORM"] = "offscreen";
        options.WorkingDirectory = dir.Path();
        return options;
    }

    // The scroll bar's handle is darker than its track, so it reads as the
    // one handle; `atTop`: it starts where the track starts.
    static void CheckOneClearHandle(QScrollBar* bar, bool atTop) {
        // The style option is filled the way the scroll bar fills it when it paints, so the
        // rectangles the style reports for the handle and the track match the pixels grab()
        // returns.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        // Both rectangles are in the scroll bar's own logical coordinates.
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarGroove, bar);
        QVERIFY(groove.contains(handle));
        // The handle sits at the top exactly when its top edge equals the track's top edge, so a
        // bar scrolled by even one step gives false.
        QCOMPARE(handle.top() == groove.top(), atTop);
        // grab() returns device pixels, and ratio maps a logical y to an image row. With
        // QT_SCALE_FACTOR=2 the ratio is 2, so logical row 10 is sampled at image row 20.
        const QImage image = bar->grab().toImage();
        const int x = groove.center().x();
        auto lightness = [&](int y) { return QColor(image.pixel(x, y)).lightness(); };
        const double ratio = image.height() / static_cast<double>(bar->height());
        double inside = 0;
        int insideCount = 0;
        double outside = 0;
        int outsideCount = 0;
        // Rows within 3 logical pixels of either end of the track, or of either edge of the
        // handle, go into neither average, so borders and blended edges cannot pull the averages
        // together. For a handle spanning 10 to 40, rows 14 to 36 count as inside, and rows below
        // 7 or above 43 count as outside.
        for (int y = groove.top() + 3; y <= groove.bottom() - 3; ++y) {
            const int at = static_cast<int>(y * ratio);
            if (y > handle.top() + 3 && y < handle.bottom() - 3) {
                inside += lightness(at);
                ++insideCount;
            } else if (y < handle.top() - 3 || y > handle.bottom() + 3) {
                outside += lightness(at);
                ++outsideCount;
            }
        }
        // Both averages need at least one sample; a handle almost as long as the track would leave
        // no outside rows and fail here.
        QVERIFY(insideCount > 0 && outsideCount > 0);
        inside /= insideCount;
        outside /= outsideCount;
        // On average the handle must be more than 30 lightness units darker than the track. For
        // example, a handle at 120 and a track at 200 pass, while 180 against 200 fails.
        QVERIFY2(inside + 30 < outside,
                 qPrintable(QStringLiteral("handle %1, track %2").arg(inside).arg(outside)));
        // Exactly one dark run along the track (edge lines of a pixel or
        // two are not runs).
        const double threshold = (inside + outside) / 2;
        // The shortest stretch that counts as a run: 4 logical pixels, converted to image rows.
        const int minimumRun = static_cast<int>(4 * ratio);
        int runs = 0;
        int length = 0;
        // The walk goes over image rows this time, from the track's scaled top to one row past its
        // scaled bottom. A run is counted only when a light row closes it, and a row past the
        // image's height counts as light, so a run that reaches the end can still be closed.
        for (int y = static_cast<int>(groove.top() * ratio);
             y <= static_cast<int>(groove.bottom() * ratio) + 1; ++y) {
            const bool dark = y < image.height() && lightness(y) < threshold;
            if (dark) {
                ++length;
                continue;
            }
            // A dark stretch shorter than minimumRun, such as a one- or two-pixel edge line, is
            // dropped here without being counted.
            if (length >= minimumRun)
                ++runs;
            length = 0;
        }
        // Exactly one run: a second dark band along the track, or no dark band at all, fails.
        QCOMPARE(runs, 1);
    }

    // Every control below `node` has a name; a button's is its caption.
    static void WalkAccessible(QAccessibleInterface* node, int& controls) {
        // Recurses over the accessibility tree in depth-first order and counts every node whose
        // role is one of the control roles below; `controls` accumulates across the whole walk.
        QVERIFY(node != nullptr);
        static const QList<QAccessible::Role> kControls = {
            QAccessible::PushButton,   QAccessible::CheckBox,       QAccessible::RadioButton,
            QAccessible::EditableText, QAccessible::PageTab,        QAccessible::List,
            QAccessible::Tree,         QAccessible::Table,          QAccessible::ComboBox,
            QAccessible::SpinBox,      QAccessible::Slider,         QAccessible::Link,
            QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::Dial};
        // Some accessible nodes are not backed by a widget, so the failure message falls back to
        // "?" for those.
        auto* widget = qobject_cast<QWidget*>(node->object());
        const QString where = widget != nullptr ? widget->objectName() : QStringLiteral("?");
        // Nodes in the other roles, such as labels, groupings and panes, are only walked through,
        // never checked.
        if (kControls.contains(node->role())) {
            ++controls;
            const QString name = node->text(QAccessible::Name);
            QVERIFY2(
                !name.isEmpty(),
                qPrintable(
                    QStringLiteral("%1 (role %2) has no name").arg(where).arg(int(node->role()))));
            // Buttons with a caption (a tab bar's arrows have only a name).
            if (auto* button = qobject_cast<QAbstractButton*>(widget);
                button != nullptr && !button->text().isEmpty())
                QCOMPARE(name, button->text().remove(QLatin1Char('&')));
        }
        // A failed QVERIFY inside this helper returns only from the current call.
        // currentTestFailed() is checked after each child so the recursion stops instead of
        // reporting further failures from the remaining siblings.
        for (int i = 0; i < node->childCount(); ++i) {
            WalkAccessible(node->child(i), controls);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Presses "Build" with the given dialog answers; returns whether every
    // planned dialog came and nothing else did.
    bool PressBuild(ModalDriver& driver) {
        // click() returns only after the Build handler has finished, including any modal dialog it
        // ran, so Done() is asked once every planned answer has had its chance.
        form1_->SpeedButton2->click();
        return driver.Done();
    }

    void AddRecipient(const QString& name, const QString& address) {
        // The two answers come in the order the handler asks: the name prompt ("1/2") first, then
        // the address prompt ("2/2").
        ModalDriver driver{ModalDriver::AnswerPrompt(name), ModalDriver::AnswerPrompt(address)};
        form2_->SpeedButton1->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
    }

    // Reads the names through the recipient window's own Recipients() list, which holds byte
    // strings, rather than from the tree widget's cells.
    QStringList ListNames() const {
        QStringList names;
        for (const mailvane::Recipient& r : form2_->Recipients())
            names << FromBytes(r.Name);
        return names;
    }

    // Resolves the names CheckArrangement is given. "Form1" and "Form2" are the windows
    // themselves; a "Form2/" prefix searches only the recipient window, which matters for names
    // both windows use, such as SpeedButton1. Any other name is looked up in the main window
    // first.
    QWidget* Control(const QString& name) const {
        if (name == QLatin1String("Form1"))
            return form1_.get();
        if (name == QLatin1String("Form2"))
            return form2_;
        if (name.startsWith(QLatin1String("Form2/")))
            return form2_->findChild<QWidget*>(name.mid(6));
        // When the main window has no match, the recipient window is tried, so a name such as
        // ListView1 needs no prefix.
        QWidget* found = form1_->findChild<QWidget*>(name);
        return found ? found : form2_->findChild<QWidget*>(name);
    }

    // Every caption in `window` has the room its font needs.
    static void CheckCaptionsFit(QWidget* window) {
        // Visibility is judged relative to the window, so controls on a tab page that is not in
        // front are skipped; the callers bring each page forward in turn for that reason. Qt's
        // internal widgets, named with "qt_", are skipped too.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString where =
                window->objectName() + QLatin1Char('/') + w->objectName() + QStringLiteral(" (") +
                QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(")");
            // The metrics come from the widget's own font, so bold or resized captions are
            // measured at the size they are drawn.
            const QFontMetrics metrics(w->font());
            // A word-wrapped label needs the height its current width calls for. Any other label
            // needs its whole text's width and height inside its contents rectangle.
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->text().isEmpty())
                    continue;
                if (label->wordWrap()) {
                    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                             qPrintable(where));
                } else {
                    QVERIFY2(label->contentsRect().width() >=
                                 metrics.horizontalAdvance(label->text()),
                             qPrintable(where));
                    // The text's own height, rounded up: the integer metrics
                    // round ascent and descent apart, a pixel more than the
                    // text needs with unhinted fonts.
                    const int textHeight =
                        static_cast<int>(std::ceil(QFontMetricsF(label->font()).height()));
                    QVERIFY2(label->contentsRect().height() >= textHeight,
                             qPrintable(where + QStringLiteral(" %1 px high < the text's %2")
                                                    .arg(label->contentsRect().height())
                                                    .arg(textHeight)));
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                if (button->text().isEmpty())
                    continue;
                // A button with a caption must be at least its size hint in both directions, since
                // the hint is what the style needs for text, icon and margins.
                const QSize hint = button->sizeHint();
                QVERIFY2(button->width() >= hint.width() && button->height() >= hint.height(),
                         qPrintable(where + QStringLiteral(" %1x%2 < hint %3x%4")
                                                .arg(button->width())
                                                .arg(button->height())
                                                .arg(hint.width())
                                                .arg(hint.height())));
            } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
                // A group box must be at least as wide as its minimum hint, and its contents must
                // be wide enough for the whole title.
                QVERIFY2(box->width() >= box->minimumSizeHint().width(), qPrintable(where));
                QVERIFY2(box->contentsRect().width() >= metrics.horizontalAdvance(box->title()),
                         qPrintable(where));
            } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
                // A tab bar must not elide, and each tab needs the text's width plus two average
                // characters, and must end inside the bar. For example, with an average character
                // of 7 px, a 100 px caption needs a tab of at least 114 px.
                QCOMPARE(bar->elideMode(), Qt::ElideNone);
                for (int i = 0; i < bar->count(); ++i) {
                    const QRect tab = bar->tabRect(i);
                    QVERIFY2(tab.width() >= metrics.horizontalAdvance(bar->tabText(i)) +
                                                2 * metrics.averageCharWidth(),
                             qPrintable(where + QLatin1Char(' ') + bar->tabText(i)));
                    QVERIFY2(tab.right() < bar->width(), qPrintable(where));
                }
            } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
                // Every header column must be at least as wide as its own size hint, so no header
                // text is cut off.
                for (int i = 0; i < header->count(); ++i)
                    QVERIFY2(header->sectionSize(i) >= header->sectionSizeHint(i),
                             qPrintable(where + QStringLiteral(" column %1").arg(i)));
            }
        }
    }

    // Named controls lie inside their parent and do not overlap a sibling
    // (bevels lie under everything by design).
    void CheckArrangement(const QStringList& names) const {
        // Collects the named controls that are shown and not windows. Bevels are skipped, as the
        // comment above says, and so are tab pages, which fill their tab widget by design.
        QList<QWidget*> controls;
        for (const QString& name : names) {
            QWidget* w = Control(name);
            QVERIFY2(w != nullptr, qPrintable(name));
            if (!w->isVisible() || w->isWindow() || name.startsWith(QLatin1String("Bevel")) ||
                name.startsWith(QLatin1String("TabSheet")))
                continue;
            // geometry() is in parent coordinates, so containment is tested against the parent's
            // own rect(), which starts at 0,0.
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()),
                     qPrintable(name + QStringLiteral(" leaves its parent")));
            controls << w;
        }
        // Every pair is compared, but only siblings must not overlap; a control inside a group box
        // may overlap that box's siblings' area only through the box, which is checked on its own.
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                if (controls[i]->parentWidget() == controls[j]->parentWidget())
                    QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                             qPrintable(controls[i]->objectName() + QStringLiteral(" overlaps ") +
                                        controls[j]->objectName()));
    }

    // The names of the controls on all three pages plus the banner and the link. On each pass
    // CheckArrangement skips the names that are not visible on the page in front.
    static QStringList MainControlNames() {
        return {QStringLiteral("PageControl1"), QStringLiteral("TabSheet1"),
                QStringLiteral("Bevel1"),       QStringLiteral("GroupBox1"),
                QStringLiteral("RadioButton1"), QStringLiteral("Edit1"),
                QStringLiteral("RadioButton2"), QStringLiteral("Edit2"),
                QStringLiteral("SpeedButton1"), QStringLiteral("Label2"),
                QStringLiteral("GroupBox2"),    QStringLiteral("Label1"),
                QStringLiteral("CheckBox1"),    QStringLiteral("CheckBox2"),
                QStringLiteral("CheckBox3"),    QStringLiteral("CheckBox4"),
                QStringLiteral("GroupBox3"),    QStringLiteral("Label3"),
                QStringLiteral("Label4"),       QStringLiteral("Edit3"),
                QStringLiteral("SpeedButton2"), QStringLiteral("SpeedButton3"),
                QStringLiteral("SpeedButton4"), QStringLiteral("TabSheet2"),
                QStringLiteral("Bevel2"),       QStringLiteral("GroupBox4"),
                QStringLiteral("Label5"),       QStringLiteral("Label6"),
                QStringLiteral("GroupBox5"),    QStringLiteral("Memo1"),
                QStringLiteral("SpeedButton5"), QStringLiteral("TabSheet3"),
                QStringLiteral("Bevel3"),       QStringLiteral("GroupBox6"),
                QStringLiteral("Label7"),       QStringLiteral("Edit4"),
                QStringLiteral("Label8"),       QStringLiteral("GroupBox7"),
                QStringLiteral("CheckBox5"),    QStringLiteral("Label9"),
                QStringLiteral("CheckBox6"),    QStringLiteral("Label10"),
                QStringLiteral("CheckBox7"),    QStringLiteral("Label11"),
                QStringLiteral("GroupBox8"),    QStringLiteral("Label12"),
                QStringLiteral("Edit5"),        QStringLiteral("Label13"),
                QStringLiteral("imgSBIMG"),     QStringLiteral("lblTextLink")};
    }

private slots:
    // Runs once before any test; the returned previous handler is what DropPlatformNoise forwards
    // to.
    void initTestCase() { forwardMessage = qInstallMessageHandler(DropPlatformNoise); }

    // The recipient window is built on the main window, and the main window is shown and exposed
    // before each test, so sizes and layouts are the real ones before anything is measured.
    void init() {
        form1_ = std::make_unique<TForm1>();
        form2_ = new TForm2(*form1_);
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_.get()));
        // The clipboard is first given known text, so a copy test proves the clipboard was
        // written; for example, the empty-view case must change this text to an empty one.
        QGuiApplication::clipboard()->setText(QStringLiteral("stale clipboard text"));
    }

    // Destroying the main window destroys the recipient window with it, so only the pointer is
    // cleared afterwards.
    void cleanup() {
        form1_.reset();
        form2_ = nullptr;
    }

    // --- the main window as it opens -------------------------------------

    void controlsHaveTheirNamesKindsAndCaptions_data() {
        // One row per control: its object name (the row tag as well), the Qt class it must be or
        // derive from, and the caption CaptionOf reads from it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        // Each row's tag is the control's name, so a failure shows which control it was.
        const auto row = [](const char* name, const char* kind, const char* caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                                << QString::fromLatin1(caption);
        };
        // An empty caption marks a control that has no title, tab or "text" property, such as the
        // tab widget, the bevels, the memo, the list and the picture label.
        row("PageControl1", "QTabWidget", "");
        // A page's caption is its tab's text, which CaptionOf finds through the tab widget two
        // levels up.
        row("TabSheet1", "QWidget", "Form setup");
        row("Bevel1", "QFrame", "");
        row("GroupBox1", "QGroupBox", "Address email could be sent to");
        row("RadioButton1", "QRadioButton", "Single address");
        row("Edit1", "QLineEdit", mailvane::kSampleAddress);
        row("RadioButton2", "QRadioButton",
            "Choice of addresses (person can choose who gets email, ie sales)");
        row("Edit2", "QLineEdit", mailvane::kSampleSummary);
        row("SpeedButton1", "QToolButton", "Edit");
        row("Label2", "QLabel", "Address of who gets the submitted form.");
        row("GroupBox2", "QGroupBox", "Validate data");
        row("Label1", "QLabel", "Check that these feilds are filled out before sending email.");
        row("CheckBox1", "QCheckBox", "Their name");
        row("CheckBox2", "QCheckBox", "Their email address");
        row("CheckBox3", "QCheckBox", "Subject of email");
        row("CheckBox4", "QCheckBox", "Message body");
        row("GroupBox3", "QGroupBox", "Subject Prefix");
        row("Label3", "QLabel",
            "Adds this text to the subject, then you could setup a filter/rule in your email "
            "client to put these emails into a specific folder.");
        row("Label4", "QLabel", "Prefix");
        row("Edit3", "QLineEdit", "[webform]");
        row("SpeedButton2", "QToolButton", "Build");
        row("SpeedButton3", "QToolButton", "Reset");
        row("SpeedButton4", "QToolButton", "Quit");
        row("TabSheet2", "QWidget", "Form code");
        row("Bevel2", "QFrame", "");
        row("GroupBox4", "QGroupBox", "Instructions");
        row("Label5", "QLabel",
            "Insert the html code below into your contact page. Then, make sure that the "
            "generated php file is located in the same folder on the server.");
        row("Label6", "QLabel",
            "You can change the form colors and size with a normal html editor, but be sure not "
            "to edit to much as you may break the form and script.");
        row("GroupBox5", "QGroupBox", "Form html code");
        row("Memo1", "QPlainTextEdit", "");
        row("SpeedButton5", "QToolButton", "Select all and copy");
        row("TabSheet3", "QWidget", "Delivery");
        row("Bevel3", "QFrame", "");
        row("GroupBox6", "QGroupBox", "Sender address");
        row("Label7", "QLabel", "Sender");
        row("Edit4", "QLineEdit", "");
        row("Label8", "QLabel", "Address on your site that the emails are sent from.");
        row("GroupBox7", "QGroupBox", "Email and form");
        row("CheckBox5", "QCheckBox", "Send as UTF-8");
        row("Label9", "QLabel", "Lets people write in any language, accents and all.");
        row("CheckBox6", "QCheckBox", "Spam trap");
        row("Label10", "QLabel", "A hidden field for robots, their emails get dropped.");
        row("CheckBox7", "QCheckBox", "Modern html");
        row("Label11", "QLabel", "Html5 form with labels, checked by the browser too.");
        row("GroupBox8", "QGroupBox", "Thank you page");
        row("Label12", "QLabel", "Page");
        row("Edit5", "QLineEdit", "");
        row("Label13", "QLabel", "Page shown after sending, instead of the normal one.");
        row("imgSBIMG", "QLabel", "");
        row("lblTextLink", "QLabel", "Vist my website");
        row("ListView1", "QTreeWidget", "");
        row("Form2/SpeedButton1", "QToolButton", "Add email");
        row("Form2/SpeedButton2", "QToolButton", "Delete email");
        row("Form2/SpeedButton3", "QToolButton", "Close");
    }

    // Controls are looked up by object name, inside the recipient window when the "Form2/" prefix
    // is given and in the main window otherwise.
    void controlsHaveTheirNamesKindsAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QWidget* widget = nullptr;
        if (name.startsWith(QLatin1String("Form2/")))
            widget = form2_->findChild<QWidget*>(name.mid(6));
        else
            widget = form1_->findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        // inherits() also accepts subclasses, so a control may be any class derived from the
        // expected Qt class; on failure the message names the actual class.
        QVERIFY2(widget->inherits(kind.toLatin1().constData()), widget->metaObject()->className());
        QCOMPARE(CaptionOf(widget), caption);
    }

    // The state a freshly opened main window must be in: the first page in front, single-address
    // mode, and all four validation boxes checked.
    void mainWindowStartsInItsDesignedState() {
        TForm1& f = *form1_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Mailvane"));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
        QVERIFY(f.RadioButton1->isChecked());
        QVERIFY(!f.RadioButton2->isChecked());
        QVERIFY(f.Edit1->isEnabled());
        QVERIFY(!f.Edit2->isEnabled());
        QVERIFY(!f.SpeedButton1->isEnabled());
        QVERIFY(f.Edit1->text().endsWith(QLatin1String("@example.com")));
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4})
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QVERIFY(!f.Memo1->isReadOnly());
        // Plain text only: pasted or generated HTML is never rendered.
        QVERIFY(f.Memo1->document()->toPlainText().isEmpty());
        // The banner scales its picture but starts without one, and its 200 ms timer is set up but
        // not yet running.
        QVERIFY(f.imgSBIMG->hasScaledContents());
        QVERIFY(f.imgSBIMG->pixmap().isNull());
        QCOMPARE(f.lblTextLink->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.tmSBIMG->interval(), 200);
        QVERIFY(!f.tmSBIMG->isActive());
        // The summary shows its start, not its tail.
        QCOMPARE(f.Edit2->cursorPosition(), 0);

        // Only these controls carry the navy text colour; other captions keep the palette's
        // default.
        for (QWidget* w :
             std::initializer_list<QWidget*>{f.RadioButton1, f.RadioButton2, f.CheckBox1,
                                             f.CheckBox2, f.CheckBox3, f.CheckBox4, f.Label4})
            QVERIFY2(w->palette().color(QPalette::WindowText) == kNavy,
                     qPrintable(w->objectName()));
        // Build, Reset and Quit are bold at 10 points; the copy button is bold at a smaller 8
        // points.
        for (QToolButton* b : {f.SpeedButton2, f.SpeedButton3, f.SpeedButton4}) {
            QVERIFY(b->font().bold());
            QCOMPARE(b->font().pointSize(), 10);
        }
        QVERIFY(f.SpeedButton5->font().bold());
        QCOMPARE(f.SpeedButton5->font().pointSize(), 8);
    }

    // The main window offers minimise and close but not maximise. Its minimum and maximum sizes
    // are equal, so it cannot be resized, and it opens at that size.
    void windowsAreFixedSizeWithOnlyTheirTitleButtons() {
        TForm1& f = *form1_;
        const Qt::WindowFlags flags = f.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QCOMPARE(f.size(), f.minimumSize());
        // The centring is checked only when the window fits the screen's available area. The
        // frame, title bar included, is what is compared, within 1 px to allow for integer
        // halving.
        const QRect area = f.screen()->availableGeometry();
        if (f.width() <= area.width())
            // The window with its frame is what is centred.
            QVERIFY2(qAbs(f.frameGeometry().center().x() - area.center().x()) <= 1,
                     qPrintable(QStringLiteral("window %1, screen area %2")
                                    .arg(QDebug::toString(f.frameGeometry()))
                                    .arg(QDebug::toString(area))));

        // The recipient window: hidden at start, a fixed-size tool window
        // with only a close button.
        QVERIFY(!form2_->isVisible());
        QCOMPARE(form2_->windowTitle(), QStringLiteral("Manage emails"));
        QCOMPARE(form2_->windowType(), Qt::Tool);
        QVERIFY(form2_->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(form2_->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form2_->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The Edit button is disabled in single-address mode, so it is enabled first; clicking it
        // is what shows the recipient window.
        form1_->SpeedButton1->setEnabled(true);
        form1_->SpeedButton1->click();
        QVERIFY(form2_->isVisible());
        QCOMPARE(form2_->minimumSize(), form2_->maximumSize());
        QCOMPARE(form2_->size(), form2_->minimumSize());

        QTreeWidget* list = form2_->ListView1;
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name (description)"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Email address"));
        // Both column widths are checked against design values scaled through the recipient
        // window's font.
        const mailvane::DesignScale d(form2_->font());
        QVERIFY(list->columnWidth(0) >= d(110));
        QVERIFY(list->header()->sectionSize(1) >= d(160));
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // --- layout: runs again with QT_SCALE_FACTOR=2 -------------------------

    void layoutKeepsEveryCaptionWhole() {
        // When QT_SCALE_FACTOR holds a number, the window's device pixel ratio must equal it; this
        // proves the scaled run really draws at that scale.
        qInfo("device pixel ratio %g", form1_->devicePixelRatioF());
        bool scaled = false;
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
        if (scaled)
            QCOMPARE(form1_->devicePixelRatioF(), factor);
        // Each page is brought forward and events are processed, so its layout is applied before
        // measuring. CheckCaptionsFit skips controls hidden on the other pages.
        for (QWidget* page : {form1_->TabSheet1, form1_->TabSheet2, form1_->TabSheet3}) {
            form1_->PageControl1->setCurrentWidget(page);
            QCoreApplication::processEvents();
            CheckCaptionsFit(form1_.get());
            // A failure inside the static helper returns only from the helper, so the loop stops
            // here instead of piling up more reports.
            if (QTest::currentTestFailed())
                return;
        }
        // The recipient window is checked as well, once it is shown and exposed.
        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        CheckCaptionsFit(form2_);
    }

    // As in the caption test, each page is brought forward so that its own controls count as
    // visible.
    void layoutPlacesControlsInsideParentsWithoutOverlap() {
        for (QWidget* page : {form1_->TabSheet1, form1_->TabSheet2, form1_->TabSheet3}) {
            form1_->PageControl1->setCurrentWidget(page);
            QCoreApplication::processEvents();
            CheckArrangement(MainControlNames());
            if (QTest::currentTestFailed())
                return;
        }
        // Groups stacked in order on page 1, the buttons in a row under them.
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.TabSheet1);
        QCoreApplication::processEvents();
        // The comparisons are strict, so the group boxes on page 1 may not even touch.
        QVERIFY(f.GroupBox1->geometry().bottom() < f.GroupBox2->geometry().top());
        QVERIFY(f.GroupBox2->geometry().bottom() < f.GroupBox3->geometry().top());
        for (QToolButton* b : {f.SpeedButton2, f.SpeedButton3, f.SpeedButton4}) {
            QVERIFY(f.GroupBox3->geometry().bottom() < b->geometry().top());
            // Every button lies below the last group, and all three share the Build button's top
            // edge, forming one row.
            QCOMPARE(b->geometry().top(), f.SpeedButton2->geometry().top());
        }
        QVERIFY(f.SpeedButton2->x() < f.SpeedButton3->x());
        QVERIFY(f.SpeedButton3->x() < f.SpeedButton4->x());
        // Banner and link under the pages.
        QVERIFY(f.PageControl1->geometry().bottom() < f.imgSBIMG->geometry().top());
        QVERIFY(f.imgSBIMG->geometry().bottom() < f.lblTextLink->geometry().top());
        // The link spans at least the tab widget's width.
        QVERIFY(f.lblTextLink->width() >= f.PageControl1->width());

        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        // Only the list and the first button go through CheckArrangement; the three buttons are
        // then checked as a row below the list.
        CheckArrangement({QStringLiteral("ListView1"), QStringLiteral("Form2/SpeedButton1")});
        QList<QWidget*> row{form2_->SpeedButton1, form2_->SpeedButton2, form2_->SpeedButton3};
        for (QWidget* b : row) {
            QVERIFY(form2_->rect().contains(b->geometry()));
            QVERIFY(form2_->ListView1->geometry().bottom() < b->geometry().top());
        }
        // Only neighbours are compared, since the row is ordered left to right.
        QVERIFY(!row[0]->geometry().intersects(row[1]->geometry()));
        QVERIFY(!row[1]->geometry().intersects(row[2]->geometry()));
    }

    // Bringing the delivery page forward must not grow the window: its size, and its fixed minimum
    // and maximum, stay as they were.
    void layoutDeliveryPageFitsTheWindowAsItIs() {
        TForm1& f = *form1_;
        const QSize window = f.size();
        f.PageControl1->setCurrentWidget(f.TabSheet3);
        QCoreApplication::processEvents();
        QCOMPARE(f.size(), window);
        QCOMPARE(f.minimumSize(), f.maximumSize());
        // The third tab fits in the drawn width, so it does not widen the
        // window; the two drawn tabs keep their width.
        const mailvane::DesignScale d(f.font());
        QTabBar* bar = f.PageControl1->tabBar();
        // The three tabs together fit within 393 design units, so they do not widen the window,
        // while each of the first two tabs stays at least 150 design units wide.
        QVERIFY2(bar->sizeHint().width() <= d(393),
                 qPrintable(QStringLiteral("tabs %1 wide").arg(bar->sizeHint().width())));
        QVERIFY(bar->tabRect(0).width() >= d(150) && bar->tabRect(1).width() >= d(150));
        // The page gets at least the room its layout asks for, so nothing
        // on it is squeezed; the other pages set the window's size.
        const QSize needed = f.TabSheet3->layout()->minimumSize();
        // The page gets at least the minimum its layout asks for, so none of its controls is
        // squeezed.
        QVERIFY2(f.TabSheet3->width() >= needed.width() && f.TabSheet3->height() >= needed.height(),
                 qPrintable(QStringLiteral("page %1x%2 < %3x%4")
                                .arg(f.TabSheet3->width())
                                .arg(f.TabSheet3->height())
                                .arg(needed.width())
                                .arg(needed.height())));
        // The delivery page's minimum height is no more than page 1's, so page 1 decides the
        // window's height.
        QVERIFY(needed.height() <= f.TabSheet1->layout()->minimumSize().height());
        // Every widget on the delivery page must have an object name; the class name in the
        // message points to any that lack one.
        for (QWidget* w : f.TabSheet3->findChildren<QWidget*>())
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
        // Groups in order, each help line under its control, on one line.
        QVERIFY(f.GroupBox6->geometry().bottom() < f.GroupBox7->geometry().top());
        QVERIFY(f.GroupBox7->geometry().bottom() < f.GroupBox8->geometry().top());
        // Each control is paired with its help line, which must sit below it.
        const std::pair<QWidget*, QLabel*> pairs[] = {{f.Edit4, f.Label8},
                                                      {f.CheckBox5, f.Label9},
                                                      {f.CheckBox6, f.Label10},
                                                      {f.CheckBox7, f.Label11},
                                                      {f.Edit5, f.Label13}};
        for (const auto& [control, help] : pairs) {
            QVERIFY2(control->geometry().bottom() < help->geometry().top(),
                     qPrintable(help->objectName()));
            // A height under two line spacings means the help text was laid out on a single line.
            QVERIFY2(help->height() < 2 * QFontMetrics(help->font()).lineSpacing(),
                     qPrintable(help->objectName() + QStringLiteral(" takes more than a line")));
        }
    }

    // --- main window handlers ---------------------------------------------

    void radioButtonsSwitchTheFields() {
        // click() sends the same signals as a user's click, so the handlers run. Choice mode
        // disables the single address and enables Edit; single mode reverses that. The summary
        // field stays disabled in both modes.
        TForm1& f = *form1_;
        f.RadioButton2->click();
        QVERIFY(f.RadioButton2->isChecked());
        QVERIFY(!f.Edit1->isEnabled());
        QVERIFY(f.SpeedButton1->isEnabled());
        QVERIFY(!f.Edit2->isEnabled());
        f.RadioButton1->click();
        QVERIFY(f.Edit1->isEnabled());
        QVERIFY(!f.SpeedButton1->isEnabled());
        QVERIFY(!f.Edit2->isEnabled());
    }

    void singleModeBuildWritesTheScriptAndFillsTheView() {
        // Build in single-address mode. Three settings are changed from the defaults, and old text
        // is put into the view so the test can see it replaced.
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.Edit1->setText(QStringLiteral("owner@example.com"));
        f.Edit3->setText(QStringLiteral("[site]"));
        f.CheckBox3->setChecked(false);
        f.Memo1->setPlainText(QStringLiteral("left over from before"));

        // Typed without its extension: the dialog adds ".php".
        SaveDialogSeen first;
        // The save dialog is answered with a path that has no extension; `first` records how the
        // dialog was set up.
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "out"), &first)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        // The first save offers "contact.php" as a PHP file, with "php" as the default suffix, and
        // does not ask before overwriting.
        QCOMPARE(first.Mode, QFileDialog::AcceptSave);
        QCOMPARE(first.NameFilters, QStringList{QStringLiteral("PHP Files (*.php)")});
        QCOMPARE(first.DefaultSuffix, QStringLiteral("php"));
        QVERIFY(!first.ConfirmsOverwrite);
        QCOMPARE(first.OfferedName, QStringLiteral("contact.php"));

        // "out" was saved as "out.php", so the dialog's default suffix was applied.
        const QString script = Path(dir, "out.php");
        QVERIFY(QFile::exists(script));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        // The view holds the snippet built for single mode with no recipients, pointing at the
        // file's base name "out.php" rather than its full path; a successful build also brings the
        // Form code page forward.
        QCOMPARE(f.Memo1->toPlainText(), Joined(mailvane::BuildFormSnippet(
                                             mailvane::RecipientMode::Single, {}, "out.php")));
        QVERIFY(f.Memo1->toPlainText().contains(QStringLiteral("action=\"out.php\"")));

        // The expected inputs are the defaults apart from the three changed settings, and the
        // saved file must equal the generator's script lines joined.
        mailvane::BuildInputs expected;
        expected.SingleAddress = "owner@example.com";
        expected.Require.Subject = false;
        expected.SubjectPrefix = "[site]";
        QCOMPARE(mailvane::test::ReadFile(script.toStdString()),
                 mailvane::JoinScriptLines(mailvane::BuildHandlerScript(expected)));
        // ScriptLines also proves that every line ends in CR LF.
        const QStringList lines = ScriptLines(script);
        QVERIFY(lines.contains(QStringLiteral("$to=\"owner@example.com\";")));
        // With "Subject of email" unchecked, the required-field test names only $name, $email and
        // $message.
        QVERIFY(lines.contains(
            QStringLiteral("if ($name != \"\" && $email != \"\" && $message != \"\") {")));

        // The next build offers the name chosen last, in its folder, and
        // overwrites without asking.
        SaveDialogSeen second;
        // The next build offers the name chosen last, in that name's folder, and overwrites the
        // file with the same content without asking.
        ModalDriver again{ModalDriver::SaveAs(script, &second)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        QCOMPARE(second.OfferedName, QStringLiteral("out.php"));
        QCOMPARE(QDir(second.Directory), QDir(QString::fromStdString(dir.Path())));
        QCOMPARE(ScriptLines(script), lines);
    }

    // The delivery options start out empty and unchecked, so CurrentInputs reports no mail option
    // at all.
    void deliveryOptionsStartOffAndReachTheBuild() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        QVERIFY(f.Edit4->text().isEmpty());
        QVERIFY(f.Edit5->text().isEmpty());
        for (QCheckBox* box : {f.CheckBox5, f.CheckBox6, f.CheckBox7})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(f.CurrentInputs().Delivery.AnyMailOption(), false);

        f.PageControl1->setCurrentWidget(f.TabSheet3);
        // The fields are filled by real key presses, and the boxes are clicked near their left
        // edge at half height, on the indicator side of the box.
        QTest::keyClicks(f.Edit4, QStringLiteral("forms@example.com"));
        QTest::keyClicks(f.Edit5, QStringLiteral("/thanks.html"));
        for (QCheckBox* box : {f.CheckBox5, f.CheckBox6, f.CheckBox7})
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        mailvane::BuildInputs expected;
        expected.SingleAddress = mailvane::kSampleAddress;
        // The aggregate fills DeliveryOptions in the order its fields are declared: the sender,
        // three switches and the thank-you page.
        expected.Delivery = {"forms@example.com", true, true, true, "/thanks.html"};
        QCOMPARE(f.Memo1->toPlainText(),
                 Joined(mailvane::BuildFormSnippet(expected, "contact.php")));
        QCOMPARE(mailvane::test::ReadFile(dir.File("contact.php")),
                 mailvane::JoinScriptLines(mailvane::BuildHandlerScript(expected)));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);

        // Reset clears all five delivery settings again, both in the controls and in
        // CurrentInputs.
        f.SpeedButton3->click();
        QVERIFY(f.Edit4->text().isEmpty());
        QVERIFY(f.Edit5->text().isEmpty());
        for (QCheckBox* box : {f.CheckBox5, f.CheckBox6, f.CheckBox7})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        const mailvane::DeliveryOptions cleared = f.CurrentInputs().Delivery;
        QVERIFY(cleared.SenderAddress.empty() && cleared.ThankYouUrl.empty());
        QVERIFY(!cleared.AnyMailOption() && !cleared.ModernHtml);
    }

    void deliveryRefusalsComeBeforeTheSaveDialog_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("thankYou");
        QTest::addColumn<QString>("message");
        // Each expected text is made by the program's own message function from the refused value,
        // so the test checks which message is shown rather than its wording.
        QTest::newRow("sender") << QStringLiteral("forms@localhost") << QString()
                                << FromBytes(mailvane::SenderAddressMessage("forms@localhost"));
        QTest::newRow("thank-you page") << QString() << QStringLiteral("thanks.html")
                                        << FromBytes(mailvane::ThankYouUrlMessage("thanks.html"));
    }

    // A refused delivery setting shows its error before any save dialog; only an OK press is
    // planned, so a save dialog would fail the test. The delivery page stays in front and the view
    // stays empty.
    void deliveryRefusalsComeBeforeTheSaveDialog() {
        QFETCH(QString, sender);
        QFETCH(QString, thankYou);
        QFETCH(QString, message);
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.TabSheet3);
        f.Edit4->setText(sender);
        f.Edit5->setText(thankYou);
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet3);
        QVERIFY(f.Memo1->toPlainText().isEmpty());
    }

    // Every refusal shows its message in the error box; the driver plans no
    // other dialog, so a save dialog opening would fail the test.
    void refusalShowsItsMessageAndKeepsThePage_data() {
        // choice switches to the list of addresses; noFlags unchecks every validation box; page is
        // the tab index in front when Build is pressed (0 for setup, 1 for code).
        QTest::addColumn<bool>("choice");
        QTest::addColumn<bool>("noFlags");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        // The expected texts are the program's own constants, read as Latin-1.
        const QString noRecipients = QString::fromLatin1(mailvane::kNoRecipientsMessage);
        const QString noValidation = QString::fromLatin1(mailvane::kNoValidationMessage);
        const QString noAddress = QString::fromLatin1(mailvane::kEmptyAddressMessage);
        const QString owner = QStringLiteral("owner@example.com");
        const QString prefix = QStringLiteral("[webform]");
        const QString control =
            QStringLiteral("' holds a control character (a line break, tab or the like), please "
                           "take it out");
        // With the list still empty in choice mode, the empty-list refusal comes first, whichever
        // page is in front.
        QTest::newRow("empty list, setup page")
            << true << false << owner << prefix << 0 << noRecipients;
        QTest::newRow("empty list, code page")
            << true << false << owner << prefix << 1 << noRecipients;
        QTest::newRow("no flag, setup page")
            << false << true << owner << prefix << 0 << noValidation;
        QTest::newRow("no flag, code page")
            << false << true << owner << prefix << 1 << noValidation;
        // When both the list is empty and no box is checked, only the first refusal, for the list,
        // is shown.
        QTest::newRow("both, only the first")
            << true << true << owner << prefix << 0 << noRecipients;
        // A missing validation box is refused before an empty address is looked at.
        QTest::newRow("no flag before empty address")
            << false << true << QString() << prefix << 0 << noValidation;
        // An empty address is refused before the subject prefix is checked for control characters.
        QTest::newRow("empty address") << false << false << QString() << prefix << 1 << noAddress;
        QTest::newRow("empty address before prefix")
            << false << false << QString() << QStringLiteral("[web\nform]") << 0 << noAddress;
        // In the expected message the line break is written as the two characters backslash and n,
        // so the bad character is visible in the box.
        QTest::newRow("line break in address")
            << false << false << QStringLiteral("owner\n@example.com") << prefix << 0
            << QStringLiteral("The single address 'owner\\n@example.com") + control;
        QTest::newRow("tab in prefix")
            << false << false << owner << QStringLiteral("[web\tform]") << 1
            << QStringLiteral("The subject prefix '[web\\tform]") + control;
    }

    // Each refusal row sets up its window, presses Build and expects one error box with only an OK
    // button; the page in front is unchanged, the view is emptied and nothing is written.
    void refusalShowsItsMessageAndKeepsThePage() {
        QFETCH(bool, choice);
        QFETCH(bool, noFlags);
        QFETCH(QString, address);
        QFETCH(QString, prefix);
        QFETCH(int, page);
        QFETCH(QString, message);
        mailvane::test::TempDir dir;
        // The current folder is an empty temporary one, so a file written by a relative path would
        // show up in the final emptiness check.
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.Path())));
        TForm1& f = *form1_;
        if (choice)
            f.RadioButton2->click();
        if (noFlags)
            for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4})
                box->setChecked(false);
        f.Edit1->setText(address);
        f.Edit3->setText(prefix);
        // These comparisons check that the fields hold the control characters exactly as given, so
        // the refusal is about that text.
        QCOMPARE(f.Edit1->text(), address);
        QCOMPARE(f.Edit3->text(), prefix);
        f.PageControl1->setCurrentIndex(page);
        f.Memo1->setPlainText(QStringLiteral("old snippet"));

        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // The error box offers only OK.
        QCOMPARE(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(f.PageControl1->currentIndex(), page);
        // The view is emptied even though the build was refused, so no snippet from an earlier
        // build is left to copy.
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QVERIFY(QDir(QString::fromStdString(dir.Path())).isEmpty());
    }

    // Cancelling the save dialog writes nothing, empties the view and still brings the Form code
    // page forward.
    void cancelledSaveLeavesTheViewEmptyOnFormCode() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.Path())));
        f.Memo1->setPlainText(QStringLiteral("old snippet"));
        ModalDriver driver{ModalDriver::CancelSave()};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        QVERIFY(QDir(QString::fromStdString(dir.Path())).isEmpty());
    }

    // The chosen path lies in a folder that does not exist, so writing the file fails and an error
    // box follows the save dialog.
    void fileErrorNamesTheFileAndTheWindowGoesOn() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        const QString unreachable = Path(dir, "no-such-folder/contact.php");
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::SaveAs(unreachable), ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // The message names the file in the platform's own path notation.
        QVERIFY2(seen.Text.contains(QDir::toNativeSeparators(unreachable)), qPrintable(seen.Text));
        // After the failed write the setup page stays in front, yet the view already holds the
        // snippet for the chosen file's name.
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
        QVERIFY(f.Memo1->toPlainText().contains(QStringLiteral("action=\"contact.php\"")));

        // The window keeps working: the next build succeeds.
        const QString good = Path(dir, "contact.php");
        // The window keeps working: the next build with a writable path succeeds and brings the
        // code page forward.
        ModalDriver again{ModalDriver::SaveAs(good)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        QVERIFY(QFile::exists(good));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    }

    // Reset goes back to the start values of the setup fields, but keeps the page in front, the
    // list of recipients and the name last chosen in the save dialog.
    void resetRestoresTheSettingsButNotListPageOrLastName() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        // Closing the recipient window first means the summary is rebuilt from the list, as Close
        // does.
        form2_->close();
        f.Edit1->setText(QStringLiteral("someone@example.org"));
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox3})
            box->setChecked(false);
        f.Edit3->setText(QStringLiteral("[other]"));
        const QString chosen = Path(dir, "chosen.php");
        ModalDriver driver{ModalDriver::SaveAs(chosen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(!f.Memo1->toPlainText().isEmpty());
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);

        // Reset, pressed while the Form code page is in front.
        f.SpeedButton3->click();

        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QCOMPARE(f.Edit1->text(), QString::fromLatin1(mailvane::kSampleAddress));
        QCOMPARE(f.Edit2->text(), QString::fromLatin1(mailvane::kSampleSummary));
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4})
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(f.RadioButton1->isChecked());
        QVERIFY(!f.RadioButton2->isChecked());
        QVERIFY(f.Edit1->isEnabled());
        QVERIFY(!f.SpeedButton1->isEnabled());
        QVERIFY(!f.Edit2->isEnabled());
        QCOMPARE(f.Edit3->text(), QStringLiteral("[webform]"));
        // Left alone: the page in front, the list, the dialog's last name.
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        // The recipient list survives Reset.
        QCOMPARE(ListNames(), QStringList{QStringLiteral("Sales")});
        SaveDialogSeen seen;
        ModalDriver again{ModalDriver::CancelSave(&seen)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        // The save dialog still offers the name chosen before Reset.
        QCOMPARE(seen.OfferedName, QStringLiteral("chosen.php"));
    }

    // The text put in the view, and the text then typed at its end, covering an empty view, HTML
    // with a tab and trailing newline, and a no-break space (U+00A0) that must not become a plain
    // space.
    void copyPutsExactlyTheViewTextOnTheClipboard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty view") << QString() << QString();
        // Text is typed as real key presses after text set directly, so both paths into the view
        // are covered.
        QTest::newRow("edited lines") << QStringLiteral("<p>first</p>\n\tsecond  line\n")
                                      << QStringLiteral("typed <b>&amp;</b>");
        QTest::newRow("no-break space kept")
            << QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b") << QString();
    }

    void copyPutsExactlyTheViewTextOnTheClipboard() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        f.Memo1->setPlainText(text);
        // The cursor goes to the end so the typed text is appended after the text already set.
        f.Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.Memo1, typed);
        const QString expected = text + typed;
        // The sizes match only if every typed key reached the view as exactly one character.
        QCOMPARE(f.Memo1->toPlainText().size(), expected.size());

        f.SpeedButton5->click();

        // The clipboard holds exactly the view's text, and the whole text is left selected, from 0
        // to its length.
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(f.Memo1->textCursor().selectionStart(), 0);
        QCOMPARE(f.Memo1->textCursor().selectionEnd(), expected.size());
    }

    // Right after a build, copying puts the single-mode snippet for "contact.php" on the
    // clipboard.
    void copyAfterBuildTakesTheSnippet() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        f.SpeedButton5->click();
        QCOMPARE(
            QGuiApplication::clipboard()->text(),
            Joined(mailvane::BuildFormSnippet(mailvane::RecipientMode::Single, {}, "contact.php")));
    }

    // --- the window as a first-time user meets it -------------------------

    void saveDialogStartsInTheHomeFolderNotTheCurrentOne() {
        // The program's current folder is its own; an installed program's
        // folder is no place to save into.
        mailvane::test::TempDir dir;
        // The old current folder is put back before any check can end the test early, so a failure
        // does not leave the process in a folder that is about to be deleted.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.Path())));
        SaveDialogSeen seen;
        ModalDriver driver{ModalDriver::CancelSave(&seen)};
        const bool done = PressBuild(driver);
        QDir::setCurrent(before);
        QVERIFY2(done, qPrintable(driver.Report()));
        // The first save dialog opens in the home folder and offers "contact.php", even though the
        // current folder is another one.
        QCOMPARE(QDir(seen.Directory), QDir(QDir::homePath()));
        QCOMPARE(seen.OfferedName, QStringLiteral("contact.php"));
    }

    // Tab and Shift+Tab move the focus out of the view instead of typing a tab, and the view's
    // text stays exactly "<p>".
    void tabMovesTheFocusOnFromTheSnippetView() {
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        // Keyboard focus needs an active window, so the test waits until the main window is
        // active.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Memo1->setPlainText(QStringLiteral("<p>"));
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            f.Memo1->setFocus(Qt::OtherFocusReason);
            QVERIFY(f.Memo1->hasFocus());
            // Shift+Tab is sent as Key_Backtab with the Shift modifier, which is how a real
            // Shift+Tab arrives.
            QTest::keyClick(f.Memo1, modifiers == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab,
                            modifiers);
            QVERIFY2(!f.Memo1->hasFocus(), modifiers == Qt::NoModifier ? "Tab" : "Shift+Tab");
            QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("<p>"));
        }
    }

    // With two recipients the snippet is longer than the view, so its vertical scroll bar appears;
    // after a build the view shows the snippet's first line.
    void snippetScrollHandleIsOneClearHandleAtTheTopAfterBuild() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        AddRecipient(QStringLiteral("Service"), QStringLiteral("service@example.com"));
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCoreApplication::processEvents();
        QScrollBar* bar = f.Memo1->verticalScrollBar();
        // Without a scroll range this test could not check the handle at all, so it fails here
        // instead.
        QVERIFY2(bar->isVisible() && bar->maximum() > 0, "the snippet needs scrolling here");
        QCOMPARE(bar->value(), 0);
        // The block at the view's top left corner is the snippet's first line.
        QCOMPARE(f.Memo1->cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
        CheckOneClearHandle(bar, true);
        // One wheel step down: still one handle, no longer at the top.
        QWheelEvent wheel(QPointF(10, 10), f.Memo1->viewport()->mapToGlobal(QPointF(10, 10)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // An angle delta of -120 is one notch of a standard wheel, turned towards the user; it is
        // sent straight to the viewport, which is where the view takes wheel events.
        QCoreApplication::sendEvent(f.Memo1->viewport(), &wheel);
        // The bar moved down, so the handle no longer starts at the top of the track and must
        // still read as a single handle.
        QVERIFY(bar->value() > 0);
        CheckOneClearHandle(bar, false);
    }

    void flatButtonsCarryPicturesBesideTheirCaptions() {
        // The main window and the application icon both have a picture, the latter at 48 px.
        QVERIFY(!form1_->windowIcon().isNull());
        QVERIFY(!mailvane::ApplicationIcon().pixmap(48).isNull());
        // The recipient window is a child of the main window.
        const QList<QToolButton*> buttons = form1_->findChildren<QToolButton*>();
        // Counts the buttons named SpeedButton* across both windows, which all must show a caption
        // with a 16 px picture beside it.
        int checked = 0;
        for (QToolButton* button : buttons) {
            // The tab bar's own scroll arrows are Qt's, not the window's.
            if (!button->objectName().startsWith(QLatin1String("SpeedButton")))
                continue;
            // Each button named SpeedButton* needs a caption and a 16 px picture.
            QVERIFY2(!button->text().isEmpty(), qPrintable(button->objectName()));
            QVERIFY2(!button->icon().pixmap(16).isNull(), qPrintable(button->objectName()));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            ++checked;
        }
        // Five buttons in the main window and three in the recipient window make eight; the
        // recipient window's buttons are found because it is a child of the main window.
        QCOMPARE(checked, 8);
        // Without an icon theme the built-in pictures stand in.
        for (const char* name : {"document-save", "edit-undo", "application-exit", "document-edit",
                                 "list-add", "list-remove", "window-close", "edit-copy"})
            QVERIFY2(!mailvane::ThemeIcon(name).pixmap(16).isNull(), name);
    }

    // Both prompts of Add email must be wide enough for their title and their label.
    void addEmailPromptsShowTheirWholeTitleAndPrompt() {
        PromptSeen first;
        PromptSeen second;
        ModalDriver driver{ModalDriver::AnswerPrompt(QStringLiteral("Sales"), &first),
                           ModalDriver::AnswerPrompt(QStringLiteral("s@example.com"), &second)};
        form2_->SpeedButton1->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        for (const PromptSeen* seen : {&first, &second}) {
            // The title bar shows "title — program" in a bold font, with the
            // window's icon and buttons beside it.
            QFont bold = form2_->font();
            // The title is measured in bold, as the title bar draws it.
            bold.setBold(true);
            // The title bar text is the prompt's title, an em dash (U+2014) and the application's
            // display name, which main sets.
            const QString shown = seen->Title + QStringLiteral(" \u2014 ") +
                                  QGuiApplication::applicationDisplayName();
            // 100 px is added to the text's width for the window's icon and buttons. For example,
            // a 250 px title needs a dialog at least 350 px wide.
            QVERIFY2(seen->Width >= QFontMetrics(bold).horizontalAdvance(shown) + 100,
                     qPrintable(QStringLiteral("%1: %2 px").arg(seen->Title).arg(seen->Width)));
            // The prompt's label must be wide enough for its whole text in the recipient window's
            // font.
            QVERIFY2(seen->LabelWidth >= form2_->fontMetrics().horizontalAdvance(seen->Label),
                     qPrintable(seen->Label));
        }
        // The titles count the steps: name first, address second.
        QCOMPARE(first.Title, QStringLiteral("Adding new email 1/2"));
        QCOMPARE(second.Title, QStringLiteral("Adding new email 2/2"));
    }

    // The summary field's tool tip always carries the whole summary; it starts as the sample
    // summary and returns to it after Reset.
    void summaryToolTipHoldsTheWholeSummary() {
        TForm1& f = *form1_;
        // The tool tip of the start summary equals the sample summary constant.
        QCOMPARE(f.Edit2->toolTip(), QString::fromLatin1(mailvane::kSampleSummary));
        AddRecipient(QStringLiteral("Service department"), QStringLiteral("service@example.com"));
        AddRecipient(QStringLiteral("Sales department"), QStringLiteral("sales@example.com"));
        form2_->close();
        const QString whole = QStringLiteral(
            "Service department<service@example.com> Sales department<sales@example.com> ");
        QCOMPARE(f.Edit2->text(), whole);
        // Checks that the summary is really too long for its field, so the tool tip is the only
        // place it can be read whole.
        QVERIFY2(f.Edit2->fontMetrics().horizontalAdvance(whole) > f.Edit2->width(),
                 "the summary must be too long for its field here");
        QCOMPARE(f.Edit2->toolTip(), whole);
        // Reset brings back the sample summary in both the field and its tool tip.
        f.SpeedButton3->click();
        QCOMPARE(f.Edit2->toolTip(), QString::fromLatin1(mailvane::kSampleSummary));
    }

    // Every control in both windows is given an accessible name, and a button's accessible name is
    // its caption.
    void everyControlHasAnAccessibleNameEqualToItsCaption() {
        TForm1& f = *form1_;
        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        int controls = 0;
        // The walk is done with each of the first two pages in front, over both windows, so the
        // counter adds up both passes.
        for (QWidget* page : {f.TabSheet1, f.TabSheet2}) {
            f.PageControl1->setCurrentWidget(page);
            for (QWidget* window : std::initializer_list<QWidget*>{&f, form2_})
                WalkAccessible(QAccessible::queryAccessibleInterface(window), controls);
        }
        // Both passes together must find at least 40 controls, so a walk that missed most of the
        // window cannot pass.
        QVERIFY(controls >= 2 * 20);
        // Fields take the caption that labels them.
        const std::pair<QWidget*, QString> labelled[] = {
            {f.Edit1, f.RadioButton1->text()},
            {f.Edit2, f.RadioButton2->text()},
            {f.Edit3, f.Label4->text()},
            {f.Memo1, f.GroupBox5->title()},
            {form2_->ListView1, form2_->windowTitle()},
        };
        // Fields take the caption that labels them as their accessible name: the memo its group's
        // title, the list the recipient window's title.
        for (const auto& [widget, caption] : labelled)
            QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name),
                     caption);
    }

    // Quit hides the main window even while the recipient window is open.
    void quitClosesTheMainWindow() {
        // The recipient window, even when open, is a window of the main
        // window and so does not keep the program alive once it closes.
        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        // The recipient window's transient parent is the main window, which ties it to the main
        // window.
        QCOMPARE(form2_->windowHandle()->transientParent(), form1_->windowHandle());
        // Quit, pressed while the recipient window is open.
        form1_->SpeedButton4->click();
        QVERIFY(!form1_->isVisible());
    }

    // RunGuarded catches what escapes from the function it runs and shows it in an error box, and
    // the program goes on afterwards.
    void escapingErrorIsShownAndTheProgramGoesOn() {
        MessageBoxSeen standard;
        MessageBoxSeen unknown;
        ModalDriver driver{ModalDriver::PressOk(&standard), ModalDriver::PressOk(&unknown)};
        // A standard exception shows its what() text as the message.
        mailvane::RunGuarded(form1_.get(), [] { throw std::runtime_error("disk on fire"); });
        // A thrown value that is not an exception still produces a non-empty message.
        mailvane::RunGuarded(form1_.get(), [] { throw 42; });
        bool ran = false;
        // A function that does not throw simply runs.
        mailvane::RunGuarded(form1_.get(), [&ran] { ran = true; });
        // Pending events run before Done() is asked, so both error boxes have had their turn.
        QCoreApplication::processEvents();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        QVERIFY(ran);
        QCOMPARE(standard.Text, QStringLiteral("disk on fire"));
        QCOMPARE(standard.Icon, QMessageBox::Critical);
        QVERIFY(!unknown.Text.isEmpty());
        QVERIFY(form1_->isVisible());
    }

    // --- recipient window ---------------------------------------------------

    void choiceModeFromPromptsToScript() {
        // In choice mode the recipient window opens without a modal state: no modal widget is
        // active and the main window stays enabled.
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(form2_->isVisible());
        // The recipient window is not modal, so both windows can be used at the same time.
        QVERIFY(!form2_->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(f.isEnabled());

        PromptSeen name;
        PromptSeen address;
        {
            // The block ends this driver before AddRecipient makes its own, so each driver only
            // sees its own two prompts.
            ModalDriver driver{
                ModalDriver::AnswerPrompt(QStringLiteral("Sales"), &name),
                ModalDriver::AnswerPrompt(QStringLiteral("sales@example.com"), &address)};
            form2_->SpeedButton1->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        // The name prompt asks "Name/Description" and the address prompt asks "Email address";
        // both start empty.
        QCOMPARE(name.Title, QStringLiteral("Adding new email 1/2"));
        QCOMPARE(name.Label, QStringLiteral("Name/Description"));
        QVERIFY(name.InitialText.isEmpty());
        QCOMPARE(address.Title, QStringLiteral("Adding new email 2/2"));
        QCOMPARE(address.Label, QStringLiteral("Email address"));
        QVERIFY(address.InitialText.isEmpty());
        // A second recipient is added after the first, so it is row 1, and its address sits in
        // column 1.
        AddRecipient(QStringLiteral("Service Desk"), QStringLiteral("help@example.com"));
        QCOMPARE(form2_->ListView1->topLevelItem(1)->text(1), QStringLiteral("help@example.com"));

        // Close hides the window and rebuilds the summary as name<address> followed by one space
        // for each recipient, in list order.
        form2_->SpeedButton3->click();
        QVERIFY(!form2_->isVisible());
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Sales<sales@example.com> Service Desk<help@example.com> "));

        // With "Their name" unchecked, the required-field test starts with $email.
        f.CheckBox1->setChecked(false);
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        const QStringList snippet = f.Memo1->toPlainText().split(QLatin1Char('\n'));
        // The first recipient is the preselected option, and the options follow the list's order
        // on adjacent lines.
        QVERIFY(snippet.contains(QStringLiteral("<option selected>Sales</option>")));
        QVERIFY(snippet.contains(QStringLiteral("<option>Service Desk</option>")));
        // Service Desk's option must be on the line right after Sales', so the two keep the list's
        // order.
        QCOMPARE(snippet.indexOf(QStringLiteral("<option selected>Sales</option>")) + 1,
                 snippet.indexOf(QStringLiteral("<option>Service Desk</option>")));

        const QStringList script = ScriptLines(Path(dir, "contact.php"));
        QVERIFY(script.contains(QStringLiteral("switch (true)")));
        // The script picks the address with switch (true): one case per name in list order, each
        // followed by its address on the next line.
        const qsizetype sales = script.indexOf(QStringLiteral("case $sendto === \"Sales\":"));
        const qsizetype desk = script.indexOf(QStringLiteral("case $sendto === \"Service Desk\":"));
        // When no name matches, the default case sends to the first recipient's address, so an
        // unknown choice still reaches someone.
        const qsizetype fallback = script.indexOf(QStringLiteral("default:"));
        QVERIFY(sales > 0 && desk > sales && fallback > desk);
        QCOMPARE(script.value(sales + 1), QStringLiteral("  $to=\"sales@example.com\";"));
        QCOMPARE(script.value(desk + 1), QStringLiteral("  $to=\"help@example.com\";"));
        // The line after "default:" sends to Sales, the first recipient in the list.
        QCOMPARE(script.value(fallback + 1), QStringLiteral("  $to=\"sales@example.com\";"));
        QVERIFY(script.contains(
            QStringLiteral("if ($email != \"\" && $subject1 != \"\" && $message != \"\") {")));
        // The single address plays no part in a choice-mode script.
        QVERIFY(!script.join(QLatin1Char('\n')).contains(f.Edit1->text()));

        // Closing by the title bar rebuilds the summary too; the list stays.
        f.SpeedButton1->click();
        // Opening the window again keeps the list as it was.
        QCOMPARE(ListNames(),
                 (QStringList{QStringLiteral("Sales"), QStringLiteral("Service Desk")}));
        // The summary is changed by hand here, so the check below shows that closing by the title
        // bar rebuilds it from the list.
        f.Edit2->setText(QStringLiteral("changed meanwhile"));
        // Closing from the title bar, not by the Close button, rebuilds the summary too.
        form2_->close();
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Sales<sales@example.com> Service Desk<help@example.com> "));
    }

    // The name and address answers for one Add email, and whether a recipient must be added.
    // "<cancel>" marks a prompt that is cancelled instead of answered.
    void incompleteAnswersAddNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("added");
        // "<cancel>" is a marker the answer lambda turns into a cancelled prompt; it is never
        // typed into a prompt.
        const QString cancel = QStringLiteral("<cancel>");
        QTest::newRow("both cancelled") << cancel << cancel << false;
        QTest::newRow("name cancelled") << cancel << QStringLiteral("a@example.com") << false;
        QTest::newRow("address cancelled") << QStringLiteral("Sales") << cancel << false;
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("address empty") << QStringLiteral("Sales") << QString() << false;
        // A name is kept as a browser posts it, so blanks alone are no name;
        // the address is taken as typed.
        QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("a@b") << false;
        // An address of one blank is taken as typed, so it counts as given and the row is added.
        QTest::newRow("blank address counts")
            << QStringLiteral("Sales") << QStringLiteral(" ") << true;
    }

    // Each row answers the two prompts; when nothing is to be added, a blank-field error box is
    // expected as well, and the list stays empty.
    void incompleteAnswersAddNothing() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, added);
        const QString cancel = QStringLiteral("<cancel>");
        // The marker text turns into a cancel; any other text, the empty one included, is typed as
        // the answer.
        const auto answer = [&cancel](const QString& text) {
            return text == cancel ? ModalDriver::CancelPrompt() : ModalDriver::AnswerPrompt(text);
        };
        form2_->show();
        MessageBoxSeen seen;
        ModalDriver driver{answer(name), answer(address)};
        // The error box is planned only for rows that add nothing; in the added case an error box
        // would be an unplanned dialog and fail Done().
        if (!added)
            driver.Add(ModalDriver::PressOk(&seen));
        form2_->SpeedButton1->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        if (added) {
            QCOMPARE(form2_->ListView1->topLevelItemCount(), 1);
            // The stored name has its blanks collapsed as simplified() does, while the address is
            // stored exactly as typed.
            QCOMPARE(form2_->ListView1->topLevelItem(0)->text(0), name.simplified());
            QCOMPARE(form2_->ListView1->topLevelItem(0)->text(1), address);
        } else {
            // Every refused row shows the same blank-field message with the critical icon.
            QCOMPARE(seen.Text, QString::fromLatin1(mailvane::kBlankFieldMessage));
            QCOMPARE(seen.Icon, QMessageBox::Critical);
            QCOMPARE(form2_->ListView1->topLevelItemCount(), 0);
        }
    }

    // Names typed with extra blanks are stored, summarised and built the way
    // the browser will post them.
    void namesWithExtraBlanksAreKeptAsPosted() {
        // Names typed with extra blanks are kept the way a browser posts them, and the summary,
        // the snippet and the script all use that form.
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        // Leading, trailing and doubled blanks: "  Dou  ble " is stored as "Dou ble".
        AddRecipient(QStringLiteral("  Dou  ble "), QStringLiteral("double@example.com"));
        AddRecipient(QStringLiteral("Sales   and    service"), QStringLiteral("s@example.com"));
        // The list holds the collapsed names, not the typed ones.
        QCOMPARE(ListNames(),
                 (QStringList{QStringLiteral("Dou ble"), QStringLiteral("Sales and service")}));
        form2_->SpeedButton3->click();
        // The summary is built from the collapsed names.
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Dou ble<double@example.com> Sales and service<s@example.com> "));

        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        const QStringList snippet = f.Memo1->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(snippet.contains(QStringLiteral("<option selected>Dou ble</option>")));
        QVERIFY(snippet.contains(QStringLiteral("<option>Sales and service</option>")));
        const QStringList script = ScriptLines(Path(dir, "contact.php"));
        QVERIFY(script.contains(QStringLiteral("case $sendto === \"Dou ble\":")));
        QVERIFY(script.contains(QStringLiteral("case $sendto === \"Sales and service\":")));
    }

    // Delete without a selection removes nothing; with one row selected, only that row goes.
    void deleteRemovesOnlyTheSelectedRow() {
        form2_->show();
        AddRecipient(QStringLiteral("A"), QStringLiteral("a@example.com"));
        AddRecipient(QStringLiteral("B"), QStringLiteral("b@example.com"));
        AddRecipient(QStringLiteral("C"), QStringLiteral("c@example.com"));
        QTreeWidget* list = form2_->ListView1;
        // With no row selected, Delete removes nothing.
        list->clearSelection();
        // Delete, pressed while no row is selected.
        form2_->SpeedButton2->click();
        QCOMPARE(ListNames(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        // A real mouse click on the middle of row 1 (B) selects just that row.
        const QRect row = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(list->selectedItems().size(), 1);
        // Only the selected row B is removed; A and C keep their order.
        form2_->SpeedButton2->click();
        QCOMPARE(ListNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    }

    // Closing with an emptied list keeps the last summary instead of clearing it.
    void emptiedListLeavesTheSummaryAsItWas() {
        TForm1& f = *form1_;
        form2_->show();
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        form2_->SpeedButton3->click();
        QCOMPARE(f.Edit2->text(), QStringLiteral("Sales<sales@example.com> "));
        // The Edit button is enabled by hand, since the window is still in single-address mode.
        f.SpeedButton1->setEnabled(true);
        f.SpeedButton1->click();
        form2_->ListView1->setCurrentItem(form2_->ListView1->topLevelItem(0));
        // The only row is made current first, so Delete has a row to remove.
        form2_->SpeedButton2->click();
        QCOMPARE(form2_->ListView1->topLevelItemCount(), 0);
        form2_->SpeedButton3->click();
        // After the list has been emptied, the summary still names Sales.
        QCOMPARE(f.Edit2->text(), QStringLiteral("Sales<sales@example.com> "));
    }

    void renamingInPlaceChangesTheNextBuild_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double-click") << true;
        QTest::newRow("click on the selected row") << false;
    }

    // A name can be renamed in place, by double-click or by a click on a row that is already
    // selected, and the next build uses the new name.
    void renamingInPlaceChangesTheNextBuild() {
        QFETCH(bool, doubleClick);
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        QTreeWidget* list = form2_->ListView1;
        // Finds the visible inline editor the list opens in its viewport, or null when there is
        // none.
        const auto editor = [list]() -> QLineEdit* {
            for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        // The second click of the click variant comes later than the double-click interval plus 50
        // ms, so Qt reads it as a new click on a selected row, not as a double click.
        const auto gesture = [list, doubleClick](int column) {
            const QPoint at = list->visualRect(list->model()->index(0, column)).center();
            // A real double-click arrives as a click followed by the double
            // click; a rename by click goes to a row that is already selected.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // A double-click is sent after a first click, the way a real one arrives.
            if (doubleClick)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at,
                                  QApplication::doubleClickInterval() + 50);
        };

        // The address column never opens an editor.
        gesture(1);
        // Waiting past the double-click interval gives a delayed editor time to open, so its
        // absence means the address column never edits.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(editor() == nullptr);

        // The selection is cleared so the gesture's first click selects the row and its second
        // click edits it.
        list->clearSelection();
        gesture(0);
        // The editor may open only after a delay, so QTRY_VERIFY polls until it appears.
        QTRY_VERIFY(editor() != nullptr);
        QLineEdit* field = editor();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Billing"));
        // Return commits the edit, which closes the editor.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(editor() == nullptr);
        // The renamed entry is stored under the new name, and its address is unchanged.
        QCOMPARE(ListNames(), QStringList{QStringLiteral("Billing")});
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("sales@example.com"));

        // The build after the rename uses "Billing" in both the snippet and the script, and
        // "Sales" is gone from the script.
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(
            f.Memo1->toPlainText().contains(QStringLiteral("<option selected>Billing</option>")));
        const QStringList script = ScriptLines(Path(dir, "contact.php"));
        QVERIFY(script.contains(QStringLiteral("case $sendto === \"Billing\":")));
        QVERIFY(!script.contains(QStringLiteral("case $sendto === \"Sales\":")));
    }

    // Recipients added while the window is in single-address mode are ignored by that build but
    // serve the choice mode later.
    void recipientsAddedInSingleModeServeTheChoiceLater() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        // The recipient window is opened directly, without switching the main window to choice
        // mode.
        form2_->show();
        AddRecipient(QStringLiteral("Support"), QStringLiteral("support@example.com"));
        form2_->close();
        ModalDriver single{ModalDriver::SaveAs(Path(dir, "single.php"))};
        QVERIFY2(PressBuild(single), qPrintable(single.Report()));
        // The single-mode snippet does not mention the recipient.
        QVERIFY(!f.Memo1->toPlainText().contains(QStringLiteral("Support")));
        // After switching to choice mode, the same recipient appears as the preselected option.
        f.RadioButton2->click();
        ModalDriver choice{ModalDriver::SaveAs(Path(dir, "choice.php"))};
        QVERIFY2(PressBuild(choice), qPrintable(choice.Report()));
        QVERIFY(
            f.Memo1->toPlainText().contains(QStringLiteral("<option selected>Support</option>")));
    }

    // --- start-up of the real program -----------------------------------

    // The temporary copy of a self-rewrite asks to quit during start-up;
    // the program still creates its windows, then ends at the loop's first
    // turn, and the program it restarted carries on.
    void startupQuitAskedEarlyEndsTheLoopAtItsFirstTurn() {
        // The temporary copy hands over and quits during start-up; the program it restarts then
        // carries on.
        mailvane::test::TempDir dir;
        // Any program still running from this folder is ended when the test leaves, even on
        // failure.
        mailvane::test::EndProcessesOnExit cleanup{{dir.Path()}};
        // The real program under its usual name, which the temporary copy restarts.
        PlaceProgram(dir, kProgramFile);
        // The temporary copy, named temp0a0.exe.
        const std::string copy = PlaceProgram(dir, "temp0a0.exe");
        // The copy is started with the program's file name as its argument, in the temporary
        // folder and on the offscreen platform.
        mailvane::test::ChildProcess process({copy, kProgramFile}, Offscreen(dir));
        QVERIFY(process.Started());
        // The copy must end within 60 seconds with exit code 0; otherwise its standard error is
        // shown.
        const std::optional<int> code = process.Wait(std::chrono::seconds(60));
        QVERIFY2(code.has_value(), "the temporary copy kept running");
        QVERIFY2(*code == 0, process.Stderr().c_str());
        // The restarted program removes the temporary copy, which may take up to 30 seconds.
        QVERIFY2(mailvane::test::WaitUntil([&] { return !mailvane::test::Exists(copy); },
                                           std::chrono::seconds(30)),
                 "the restarted program did not remove the temporary copy");
        // The restarted program is still running from the folder.
        QVERIFY(!mailvane::test::ProcessesRunningFrom(dir.Path()).empty());
    }

    // A start-up routine that fails is reported on standard error and in an
    // error box, before the program would stop; nothing is written.
    void startupErrorIsReportedAndNothingWritten() {
        // A failing start-up routine is reported on standard error and in an error box, and
        // nothing is written.
        mailvane::test::TempDir dir;
        mailvane::test::EndProcessesOnExit cleanup{{dir.Path()}};
        // Only the temporary copy is placed, so the folder holds a single file.
        const std::string copy = PlaceProgram(dir, "temp0a0.exe");
        // The copy is started without an argument naming the program to hand over to.
        mailvane::test::ChildProcess process({copy}, Offscreen(dir));
        QVERIFY(process.Started());
        // The test waits until something appears on standard error.
        QVERIFY2(mailvane::test::WaitUntil([&] { return !process.Stderr().empty(); }),
                 "nothing on standard error");
        // The reported error names the temporary copy.
        QVERIFY2(process.Stderr().find("temp0a0.exe") != std::string::npos,
                 process.Stderr().c_str());
        // Still there: the error box waits for the user.
        QVERIFY(process.Running());
        // The folder still holds exactly one entry, the copy itself, so the failed start-up wrote
        // nothing.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.Path()),
                               std::filesystem::directory_iterator()),
                 std::ptrdiff_t(1));
    }
};

namespace {

// Grabs a window into a PNG file, logging the path on success and on failure.
bool SavePicture(QWidget* window, const QString& path) {
    // Pending events are processed first, so layout changes and repaints are done before the grab.
    QCoreApplication::processEvents();
    // On a failed save, SavePicture logs the path and returns false.
    if (!window->grab().save(path, "PNG")) {
        qCritical("cannot write %s", qPrintable(path));
        return false;
    }
    qInfo("wrote %s", qPrintable(path));
    return true;
}

// The pictures of the README, taken from the real windows: the setup page,
// the recipient window with two entries, the code page after a build and
// the delivery page with a sender address and two options.
int WriteScreenshots(const QString& folder) {
    // The folder is created first, together with any missing parents.
    QDir().mkpath(folder);
    mailvane::test::TempDir scratch;
    // The windows here live on the stack for the length of the run; the recipient window is built
    // on the main window and goes with it.
    TForm1 form1;
    // Each step's picture is saved in order, and `ok` records whether every save and dialog plan
    // succeeded.
    auto* form2 = new TForm2(form1);
    form1.show();
    // A window that is never exposed cannot be grabbed, so the run ends with 1.
    if (!QTest::qWaitForWindowExposed(&form1))
        return 1;
    // The first picture is the setup page as it opens.
    bool ok = SavePicture(&form1, folder + QStringLiteral("/main-setup.png"));

    // Choice mode enables the Edit button, which opens the recipient window.
    form1.RadioButton2->click();
    form1.SpeedButton1->click();
    if (!QTest::qWaitForWindowExposed(form2))
        return 1;
    {
        ModalDriver driver{ModalDriver::AnswerPrompt(QStringLiteral("Sales")),
                           ModalDriver::AnswerPrompt(QStringLiteral("sales@example.com")),
                           ModalDriver::AnswerPrompt(QStringLiteral("Service")),
                           ModalDriver::AnswerPrompt(QStringLiteral("service@example.com"))};
        // Two clicks of Add email use the four answers in order: a name and an address for each.
        form2->SpeedButton1->click();
        form2->SpeedButton1->click();
        // Once ok is false, the && skips the later checks and saves, while the window steps still
        // run.
        ok = ok && driver.Done();
    }
    ok = ok && SavePicture(form2, folder + QStringLiteral("/recipients.png"));
    form2->close();

    // The build saves into the scratch folder, so no file lands next to the pictures.
    ModalDriver driver{ModalDriver::SaveAs(QString::fromStdString(scratch.File("contact.php")))};
    form1.SpeedButton2->click();
    ok = ok && driver.Done();
    ok = ok && SavePicture(&form1, folder + QStringLiteral("/main-code.png"));

    // The delivery page is shown with a sender address and two options set directly.
    form1.PageControl1->setCurrentWidget(form1.TabSheet3);
    form1.Edit4->setText(QStringLiteral("forms@example.com"));
    form1.CheckBox5->setChecked(true);
    form1.CheckBox6->setChecked(true);
    ok = ok && SavePicture(&form1, folder + QStringLiteral("/main-delivery.png"));
    // The exit code is 0 only if every picture was written and every dialog plan was met.
    return ok ? 0 : 1;
}

} // namespace

// Runs the test objects, or with "--screenshots DIR" writes the README pictures and exits.
int main(int argc, char** argv) {
    // The tests drive Qt's own dialogs, never a platform's native ones.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The attribute above is set before the application object exists, so it applies to every
    // dialog the tests open.
    QApplication app(argc, argv);
    // The display name appears in title bars, and the prompt width test measures it.
    QApplication::setApplicationDisplayName(QStringLiteral("Mailvane"));
    // Exactly two arguments after the program name are needed: the option and the folder.
    if (argc == 3 && std::strcmp(argv[1], "--screenshots") == 0)
        return WriteScreenshots(QString::fromLocal8Bit(argv[2]));
    // Closing the main window in a test must not end the test run.
    QApplication::setQuitOnLastWindowClosed(false);
    // The test objects run in this order: this file's tests, then the icon tests, then the rest.
    AppTest tests;
    // The icon tests always run.
    const std::unique_ptr<QObject> icons = mailvane::test::MakeIconsTest();
#ifdef MAILVANE_BRANDED_TESTS_APART
    // The Windows build checks the branded program from outside, as
    // processes under Wine (tests/app/windows).
    return mailvane::test::RunTestObjects({&tests, icons.get()}, argc, argv);
#else
    // Unless the branded program is checked apart, its tests and the program-file tests run here
    // as well.
    const std::unique_ptr<QObject> branded = mailvane::test::MakeBrandedProgramTest();
    const std::unique_ptr<QObject> files = mailvane::test::MakeProgramFilesTest();
    // Results of all test objects are gathered into the exit code.
    return mailvane::test::RunTestObjects({&tests, icons.get(), branded.get(), files.get()}, argc,
                                          argv);
#endif
}

#include "AppTest.moc"
