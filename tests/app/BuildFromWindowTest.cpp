// SPDX-License-Identifier: MIT
// Tests of builds started from the main window, from the settings to the
// saved script and the snippet view: the save dialog, the refusals, a file
// that can't be written, and the view after a build.
#include "WindowFixture.h"
#include "WindowTests.h"
#include "app/FieldEditor.h"
#include "app/FieldsWindow.h"
#include "app/WindowParts.h"
#include "generator/AddressRules.h"
#include "generator/KeptKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <memory>

using mailvane::TForm1;
using mailvane::test::MessageBoxSeen;
using mailvane::test::ModalDriver;
using mailvane::test::SaveDialogSeen;

namespace {

// The inputs with the check key the written script holds: every build
// makes one of its own.
mailvane::BuildInputs WithCheckKeyOf(const std::string& script, mailvane::BuildInputs inputs) {
    // The parameter is taken by value, so the caller's expected inputs stay as they are; only this
    // copy gains the key read back from the written script, which lets a rebuild from it reproduce
    // that script byte for byte.
    inputs.CheckKey = mailvane::KeptKey(script, mailvane::kCheckKeyVariable).value_or("");
    return inputs;
}

// Each slot drives the fixture's form1_ window as a user would: it sets widgets, presses Build
// through PressBuild, and has a ModalDriver answer every dialog that opens, in the order its steps
// are listed. A dialog for which no step is planned makes PressBuild fail, and driver.Report()
// then says why.
class BuildFromWindowTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private:
    // The scroll bar's handle is darker than its track, so it reads as the
    // one handle; `atTop`: it starts where the track starts.
    static void CheckOneClearHandle(QScrollBar* bar, bool atTop) {
        // The option is filled from the bar's own range, position and steps, so subControlRect
        // returns the same handle and groove rectangles the style uses when it paints the bar.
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
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarGroove, bar);
        QVERIFY(groove.contains(handle));
        // Compared in both directions: with atTop false, the handle must also not start at the
        // groove's top.
        QCOMPARE(handle.top() == groove.top(), atTop);
        // The grab may hold more pixels than the widget has, one per device pixel, so widget rows
        // are scaled by ratio before any pixel is read.
        const QImage image = bar->grab().toImage();
        const int x = groove.center().x();
        auto lightness = [&](int y) { return QColor(image.pixel(x, y)).lightness(); };
        // Widget rows to image rows: on a display scaled by 2, a bar 100 pixels high grabs as 200
        // rows, so ratio is 2 and widget row 10 reads image row 20.
        const double ratio = image.height() / static_cast<double>(bar->height());
        double inside = 0;
        int insideCount = 0;
        double outside = 0;
        int outsideCount = 0;
        // Samples the groove's middle column. Rows within 3 pixels of the groove's ends are
        // skipped, and so are rows within 3 pixels of either handle edge, so borders and
        // anti-aliased edges count toward neither average.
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
        // Both averages need samples: a handle nearly as long as the groove would leave no track
        // rows, and a very short one no handle rows.
        QVERIFY(insideCount > 0 && outsideCount > 0);
        inside /= insideCount;
        outside /= outsideCount;
        // The handle must average at least 30 lightness steps darker than the track, or the
        // failure message gives both averages.
        QVERIFY2(inside + 30 < outside,
                 qPrintable(QStringLiteral("handle %1, track %2").arg(inside).arg(outside)));
        // Exactly one dark run along the track (edge lines of a pixel or
        // two are not runs).
        const double threshold = (inside + outside) / 2;
        // Four widget pixels expressed in image rows; dark runs shorter than this are taken as
        // edge lines, not as handles.
        const int minimumRun = static_cast<int>(4 * ratio);
        int runs = 0;
        int length = 0;
        // This loop walks image rows directly, and it goes one row past the groove's bottom so
        // that a dark run reaching the groove's end is still closed and counted. Rows past the
        // image count as light.
        for (int y = static_cast<int>(groove.top() * ratio);
             y <= static_cast<int>(groove.bottom() * ratio) + 1; ++y) {
            const bool dark = y < image.height() && lightness(y) < threshold;
            if (dark) {
                ++length;
                continue;
            }
            // A run is counted only when a light row ends it, and only if it is long enough.
            if (length >= minimumRun)
                ++runs;
            length = 0;
        }
        // Two runs would mean a second handle-like mark, such as an arrow or an indicator drawn on
        // the track.
        QCOMPARE(runs, 1);
    }

private slots:
    // Builds in single-recipient mode. It checks what the save dialog was set up to show, then
    // checks that the written script equals BuildHandlerScript's output for the same inputs, that
    // the view holds the snippet, and that the page turned to TabSheet2.
    void singleModeBuildWritesTheScriptAndFillsTheView() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.Edit1->setText(QStringLiteral("owner@example.com"));
        f.Edit3->setText(QStringLiteral("[site]"));
        // Unchecking this box corresponds to Require.Subject = false in the expected inputs below.
        f.CheckBox3->setChecked(false);
        // Stale text in the view: the equality check below shows that the build replaced it rather
        // than added to it.
        f.Memo1->setPlainText(QStringLiteral("left over from before"));

        // Typed without its extension: the dialog adds ".php".
        SaveDialogSeen first;
        // The SaveAs step records the dialog's settings into first and then accepts the given
        // path.
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "out"), &first)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        QCOMPARE(first.Mode, QFileDialog::AcceptSave);
        QCOMPARE(first.NameFilters, QStringList{QStringLiteral("PHP Files (*.php)")});
        QCOMPARE(first.DefaultSuffix, QStringLiteral("php"));
        // The dialog itself asks no overwrite question; the second build below overwrites the file
        // silently.
        QVERIFY(!first.ConfirmsOverwrite);
        // With nothing saved yet, the name offered is the default contact.php.
        QCOMPARE(first.OfferedName, QStringLiteral("contact.php"));

        const QString script = Path(dir, "out.php");
        QVERIFY(QFile::exists(script));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        // The snippet has an empty recipient list, and its form posts to the saved file's name
        // alone, not to its full path.
        QCOMPARE(f.Memo1->toPlainText(), Joined(mailvane::BuildFormSnippet(
                                             mailvane::RecipientMode::Single, {}, "out.php")));
        QVERIFY(f.Memo1->toPlainText().contains(QStringLiteral("action=\"out.php\"")));

        // Only the settings changed above are set, so every other member must match between a
        // fresh BuildInputs and the window's starting state.
        mailvane::BuildInputs expected;
        expected.SingleAddress = "owner@example.com";
        expected.Require.Subject = false;
        expected.SubjectPrefix = "[site]";
        const std::string bytes = mailvane::test::ReadFile(script.toStdString());
        // Byte for byte: the check key is read back from the file, because each build draws its
        // own.
        QCOMPARE(bytes, mailvane::JoinScriptLines(
                            mailvane::BuildHandlerScript(WithCheckKeyOf(bytes, expected))));
        const QStringList lines = ScriptLines(script);
        // Spot checks in the script's own terms: the required-fields test names name, email and
        // message, and leaves the subject out because CheckBox3 is unchecked.
        QVERIFY(lines.contains(QStringLiteral("$to=\"owner@example.com\";")));
        QVERIFY(lines.contains(
            QStringLiteral("if ($name != \"\" && $email != \"\" && $message != \"\") {")));

        // The next build offers the name chosen last, in its folder, and
        // overwrites without asking.
        SaveDialogSeen second;
        // Accepts the same path again, which now exists.
        ModalDriver again{ModalDriver::SaveAs(script, &second)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        QCOMPARE(second.OfferedName, QStringLiteral("out.php"));
        // QDir is compared rather than the strings, so the two paths are matched as folders.
        QCOMPARE(QDir(second.Directory), QDir(QString::fromStdString(dir.Path())));
        // Rewriting the existing file left the lines that ScriptLines reports as they were after
        // the first build.
        QCOMPARE(ScriptLines(script), lines);
    }

    // An owner at a free-mail provider without a sender, or at a domain
    // that takes no mail, builds; a line under the saved script's says
    // what to mend, and goes with the next build that needs none.
    void questionableAddressesGetANoticeAfterTheSave_data() {
        // freeMail and reserved tell which of the two warnings each row expects; a row may expect
        // both or neither.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("freeMail");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("free mail") << "owner@gmail.com"
                                   << "" << true << false;
        QTest::newRow("sample address") << "webmaster@example.com"
                                        << "" << false << true;
        QTest::newRow("owner at example.com") << "owner@example.com"
                                              << "" << false << true;
        // A list of two owners: the first sets off the free-mail warning, the second the
        // reserved-domain warning.
        QTest::newRow("both") << "owner@gmail.com, boss@shop.test"
                              << "" << true << true;
        // A sender address given on the Delivery page silences the free-mail warning.
        QTest::newRow("free mail with a sender") << "owner@gmail.com"
                                                 << "forms@our-site.de" << false << false;
        // The reserved-domain check also looks at the sender, so this row warns even though the
        // owner's address is fine.
        QTest::newRow("reserved sender") << "owner@our-site.de"
                                         << "forms@site.invalid" << false << true;
    }

    // The label's visibility must match the columns. The warning functions are called directly on
    // inputs that carry only the address and the sender, so the test holds the table, the
    // functions and the label's text to one another.
    void questionableAddressesGetANoticeAfterTheSave() {
        QFETCH(QString, address);
        QFETCH(QString, sender);
        QFETCH(bool, freeMail);
        QFETCH(bool, reserved);
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.Edit1->setText(address);
        f.deliveryPage->senderAddressEdit->setText(sender);
        const QString script = Path(dir, "contact.php");
        // No box: the notice is part of the page the build turns to.
        ModalDriver driver{ModalDriver::SaveAs(script)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(QFile::exists(script));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        QVERIFY(f.lblScriptSaved->isVisible());
        mailvane::BuildInputs inputs;
        inputs.SingleAddress = address.toStdString();
        inputs.Delivery.SenderAddress = sender.toStdString();
        const QString notice = f.lblBuildWarnings->text();
        // Visible exactly when at least one warning applies.
        QCOMPARE(f.lblBuildWarnings->isVisible(), freeMail || reserved);
        const std::optional<std::string> free = mailvane::FreeMailSenderWarning(inputs);
        const std::optional<std::string> nowhere = mailvane::ReservedDomainWarning(inputs);
        QCOMPARE(free.has_value(), freeMail);
        QCOMPARE(nowhere.has_value(), reserved);
        if (free)
            QVERIFY2(notice.contains(FromBytes(*free)), qPrintable(notice));
        if (nowhere) {
            QVERIFY2(notice.contains(FromBytes(*nowhere)), qPrintable(notice));
            QVERIFY(notice.contains(QStringLiteral("mail nowhere")));
        }
        // Whole on the page: the snippet view made room for it.
        QVERIFY(f.lblBuildWarnings->geometry().bottom() < f.GroupBox4->height());

        // A build that needs no warning must both hide the label and empty its text, so no stale
        // notice is left behind.
        f.Edit1->setText(QStringLiteral("owner@our-site.de"));
        f.deliveryPage->senderAddressEdit->clear();
        ModalDriver quiet{ModalDriver::SaveAs(script)};
        QVERIFY2(PressBuild(quiet), qPrintable(quiet.Report()));
        QVERIFY(!f.lblBuildWarnings->isVisible());
        QVERIFY(f.lblBuildWarnings->text().isEmpty());
    }

    // Every text the window hands the build is in the form's encoding,
    // converted in one place: UTF-8 for a German form, windows-1252 for an
    // English one. Built from the window, the form is byte for byte what
    // mailvane-gen gives for the same settings in that encoding (the
    // script built first is the one it rebuilds, so the keys are the same).
    void textsReachTheBuildInTheFormsEncoding_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("German form, UTF-8") << "de";
        QTest::newRow("English form, windows-1252") << "";
    }

    // The label, consent and button wording go in through the field editor, the fields window and
    // its text table. The script is then searched for each text's bytes in the form's encoding,
    // and mailvane-gen is asked to rebuild the same script and snippet.
    void textsReachTheBuildInTheFormsEncoding() {
        QFETCH(QString, language);
        // An empty language column stands for the English form; any other value picks the German
        // form, which is UTF-8.
        const bool utf8 = !language.isEmpty();
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        // The label stays within Latin-1. The consent text and the button wording also hold
        // characters beyond Latin-1, which is the case the windows-1252 branch of inForm handles.
        const QString label = QStringLiteral("Gr\u00F6\u00DFe \u00FCber Stra\u00DFe");
        const QString consent =
            QStringLiteral("Ich stimme zu, dass meine Angaben gespeichert werden \u2013 \u20AC 0");
        const QString wording = QStringLiteral("Absenden \u00FCber \u201EStra\u00DFe\u201C");
        f.Edit1->setText(QStringLiteral("owner@our-site.de"));
        f.deliveryPage->modernHtmlCheckBox->setChecked(true);
        mailvane::FieldsWindow& w = f.fieldsWindow.Get();
        QString name;
        {
            // This step runs when addButton opens the FieldEditor. It sets the type, types the
            // label, reads the name the editor made from it, and presses OK.
            ModalDriver driver{[&](QWidget* dialog) {
                auto* editor = qobject_cast<mailvane::FieldEditor*>(dialog);
                QVERIFY(editor != nullptr);
                editor->typeBox->setCurrentText(QStringLiteral("text"));
                // Typed letter by letter (keyClicks takes ASCII only).
                for (const QChar c : label)
                    QTest::sendKeyEvent(QTest::Click, editor->labelEdit, Qt::Key_unknown,
                                        QString(c), Qt::NoModifier);
                // Read before OK is pressed: this is the name the editor made from the typed
                // label, and the check below expects its transliterated ASCII form.
                name = editor->nameEdit->text();
                editor->buttons->button(QDialogButtonBox::Ok)->click();
            }};
            w.addButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(name, QStringLiteral("grosse_uber_strasse"));
        w.consentEdit->setText(consent);
        // The English form leaves languageBox as it is; the German form selects the entry whose
        // item data is the language code.
        if (utf8)
            w.languageBox->setCurrentIndex(w.languageBox->findData(language));
        // Looks for the row whose first cell carries button_send under kTextKeyRole; if no row
        // does, the loop ends at rowCount and the check below fails.
        int row = 0;
        while (row < w.textTable->rowCount() &&
               w.textTable->item(row, 0)->data(mailvane::FieldsWindow::kTextKeyRole).toString() !=
                   QLatin1String("button_send"))
            ++row;
        QVERIFY(row < w.textTable->rowCount());
        w.textTable->item(row, 1)->setText(wording);

        const QString script = Path(dir, "contact.php");
        ModalDriver driver{ModalDriver::SaveAs(script)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(QFile::exists(script));
        const std::string built = mailvane::test::ReadFile(script.toStdString());
        // The bytes a text should have inside the script in the form's encoding; mailvane-gen is
        // also given its arguments in these bytes.
        const auto inForm = [utf8](const QString& text) {
            if (utf8)
                return text.toUtf8().toStdString();
            std::string bytes;
            for (const QChar c : text) {
                // The few characters of these texts beyond Latin-1.
                if (c == QChar(0x2013))
                    bytes += '\x96';
                else if (c == QChar(0x20AC))
                    bytes += '\x80';
                else if (c == QChar(0x201E))
                    bytes += '\x84';
                else if (c == QChar(0x201C))
                    bytes += '\x93';
                else
                    bytes += static_cast<char>(c.unicode());
            }
            return bytes;
        };
        QVERIFY2(built.find(inForm(label)) != std::string::npos, "the label is not in the script");
        QVERIFY(built.find(inForm(consent)) != std::string::npos);
        // The button's wording is the snippet's.
        QVERIFY2(f.Memo1->toPlainText().contains(wording.toHtmlEscaped()),
                 "the own wording is not in the snippet");
        // For the English form, the label's UTF-8 bytes must be absent, so nothing reached the
        // script in the wrong encoding.
        if (!utf8)
            QVERIFY2(built.find(label.toUtf8().toStdString()) == std::string::npos,
                     "UTF-8 in a windows-1252 form");

#ifdef Q_OS_WIN
        // Windows hands a program its arguments as UTF-16, which can't carry
        // windows-1252 bytes, so there mailvane-gen is compared with the
        // UTF-8 form only; the Linux run compares both forms.
        const bool compareWithTool = utf8;
#else
        const bool compareWithTool = true;
#endif
        if (compareWithTool) {
            // Under the same name: the snippet names the script.
            mailvane::test::TempDir other;
            // A copy of the built script in a second folder, so mailvane-gen rebuilds it in place.
            const std::string again = Path(other, "contact.php").toStdString();
            mailvane::test::WriteFile(again, built);
            // The arguments restate the window's settings: owner, modern HTML, the one text field,
            // the consent text and the button wording, all in the form's bytes. MAILVANE_GEN_PATH
            // is a macro that names the tool to run.
            std::vector<std::string> argv = {MAILVANE_GEN_PATH,
                                             "--script",
                                             again,
                                             "--to",
                                             "owner@our-site.de",
                                             "--modern",
                                             "--field",
                                             "text",
                                             name.toStdString(),
                                             inForm(label),
                                             "--consent",
                                             inForm(consent),
                                             "--text",
                                             "button_send",
                                             inForm(wording)};
            // The language is passed only for the German form, matching the window, where English
            // leaves languageBox untouched.
            if (utf8) {
                argv.push_back("--language");
                argv.push_back(language.toStdString());
            }
            // Run gives the tool's exit code, standard output and standard error; the output is
            // its snippet.
            const mailvane::test::RunResult gen = mailvane::test::Run(argv);
            QVERIFY2(gen.ExitCode == 0, gen.Stderr.c_str());
            // Rebuilding the copy must leave it byte for byte the same as the window's script; a
            // script that differs fails this check.
            QVERIFY2(mailvane::test::ReadFile(again) == built,
                     "the script differs from mailvane-gen's");
            // The view's text as it holds it (toPlainText would turn no-break
            // spaces into spaces).
            QString view = f.Memo1->document()->toRawText();
            // toRawText marks block breaks with U+2029; they become newlines here so the text
            // compares line for line with the tool's output.
            view.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            QString snippet;
            // Every line, the last one included, gets its own newline.
            for (const QString& line : view.split(QLatin1Char('\n')))
                snippet += line + QLatin1Char('\n');
            const QString given = mailvane::ToQt(gen.Stdout);
            // at becomes the length of the common start. It is used only in the failure message,
            // which shows 80 characters of each text from 40 before the first difference.
            qsizetype at = 0;
            while (at < given.size() && at < snippet.size() && given[at] == snippet[at])
                ++at;
            QVERIFY2(
                given == snippet,
                qPrintable(QStringLiteral("the snippet differs from mailvane-gen's at %1: %2 | %3")
                               .arg(at)
                               .arg(given.mid(std::max<qsizetype>(0, at - 40), 80),
                                    snippet.mid(std::max<qsizetype>(0, at - 40), 80))));
            // The tool writes its snippet as bytes in the form's encoding, so the label must
            // appear there in those bytes.
            QVERIFY2(gen.Stdout.find(inForm(label)) != std::string::npos,
                     "the snippet's label is not in the form's encoding");
        }

        // A character the form's encoding can't hold is refused, its field
        // named, before anything is saved.
        if (utf8)
            return;
        // Removing the script means its absence afterwards shows the refused build saved nothing.
        QFile::remove(script);
        // A character that windows-1252 cannot hold, put into the consent text.
        w.consentEdit->setText(QStringLiteral("I agree \u2192 ok"));
        MessageBoxSeen seen;
        ModalDriver refused{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(refused), qPrintable(refused.Report()));
        QVERIFY(!QFile::exists(script));
        QVERIFY2(seen.Text.contains(QStringLiteral("The consent text")), qPrintable(seen.Text));
        QVERIFY2(seen.Text.contains(QStringLiteral("\u2192")), qPrintable(seen.Text));
        // The message names both the character itself and its code point.
        QVERIFY(seen.Text.contains(QStringLiteral("U+2192")));
        QVERIFY(w.isVisible());
        // Focus lands through queued events, so the check retries until the consent field holds
        // it.
        QTRY_COMPARE(w.focusWidget(), static_cast<QWidget*>(w.consentEdit));
    }

    // Checks that the Delivery page starts with every option off, that options set by real typing
    // and clicks reach both the snippet and the script, and that Reset clears them in the widgets
    // and in CurrentInputs.
    void deliveryOptionsStartOffAndReachTheBuild() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        QVERIFY(f.deliveryPage->senderAddressEdit->text().isEmpty());
        QVERIFY(f.deliveryPage->thankYouEdit->text().isEmpty());
        for (QCheckBox* box : {f.deliveryPage->utf8CheckBox, f.deliveryPage->spamTrapCheckBox,
                               f.deliveryPage->modernHtmlCheckBox})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        // The starting state as the build sees it, not just as the widgets show it.
        QCOMPARE(f.CurrentInputs().Delivery.AnyMailOption(), false);

        f.PageControl1->setCurrentWidget(f.deliveryPage);
        QTest::keyClicks(f.deliveryPage->senderAddressEdit, QStringLiteral("forms@example.com"));
        QTest::keyClicks(f.deliveryPage->thankYouEdit, QStringLiteral("/thanks.html"));
        for (QCheckBox* box : {f.deliveryPage->utf8CheckBox, f.deliveryPage->spamTrapCheckBox,
                               f.deliveryPage->modernHtmlCheckBox})
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        mailvane::BuildInputs expected;
        expected.SingleAddress = mailvane::kSampleAddress;
        // Braced in the member order of DeliveryOptions; the two trailing members keep their empty
        // values.
        expected.Delivery = {"forms@example.com", true, true, true, "/thanks.html", {}, {}};
        QCOMPARE(f.Memo1->toPlainText(),
                 Joined(mailvane::BuildFormSnippet(expected, "contact.php")));
        const std::string written = mailvane::test::ReadFile(dir.File("contact.php"));
        QCOMPARE(written, mailvane::JoinScriptLines(
                              mailvane::BuildHandlerScript(WithCheckKeyOf(written, expected))));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);

        // SpeedButton3 is Reset: afterwards both the page and CurrentInputs must show defaults
        // again.
        f.SpeedButton3->click();
        QVERIFY(f.deliveryPage->senderAddressEdit->text().isEmpty());
        QVERIFY(f.deliveryPage->thankYouEdit->text().isEmpty());
        for (QCheckBox* box : {f.deliveryPage->utf8CheckBox, f.deliveryPage->spamTrapCheckBox,
                               f.deliveryPage->modernHtmlCheckBox})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        const mailvane::DeliveryOptions cleared = f.CurrentInputs().Delivery;
        QVERIFY(cleared.SenderAddress.empty() && cleared.ThankYouUrl.empty());
        QVERIFY(!cleared.AnyMailOption() && !cleared.ModernHtml);
    }

    // The sending window's settings reach the build, with the port the
    // chosen security uses shown in the empty port field; Reset clears
    // them.
    void sendingOptionsStartOffAndReachTheBuild() {
        // The sending window is non-modal and opened from the Delivery page. Its port placeholder
        // follows the chosen security. The settings typed into it, sender included, must match
        // BuildHandlerScript's output, and Reset must restore the defaults.
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        for (QLineEdit* field :
             {f.sendingWindow.Get().smtpHostEdit, f.sendingWindow.Get().smtpPortEdit,
              f.sendingWindow.Get().smtpUserEdit, f.sendingWindow.Get().passwordFileEdit,
              f.sendingWindow.Get().archiveFolderEdit})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(f.sendingWindow.Get().startTlsRadio->isChecked());
        // The placeholder only shows the default port for the chosen security; the build uses
        // whatever is typed into the field.
        QCOMPARE(f.sendingWindow.Get().smtpPortEdit->placeholderText(), QStringLiteral("587"));
        QVERIFY(!f.CurrentInputs().Delivery.Smtp.Enabled());

        f.PageControl1->setCurrentWidget(f.deliveryPage);
        QTest::keyClicks(f.deliveryPage->senderAddressEdit, QStringLiteral("forms@example.com"));
        // sendingButton opens the window without blocking, so the test waits until it is exposed
        // before typing into it.
        f.deliveryPage->sendingButton->click();
        QVERIFY(QTest::qWaitForWindowExposed(&f.sendingWindow.Get()));
        QTest::keyClicks(f.sendingWindow.Get().smtpHostEdit, QStringLiteral("smtp.example.com"));
        QTest::keyClicks(f.sendingWindow.Get().smtpPortEdit, QStringLiteral("2465"));
        QTest::mouseClick(f.sendingWindow.Get().tlsRadio, Qt::LeftButton, {},
                          QPoint(4, f.sendingWindow.Get().tlsRadio->height() / 2));
        // Choosing TLS changes the placeholder from 587 to 465 but leaves the typed 2465 as it is,
        // and 2465 is what the expected inputs hold.
        QCOMPARE(f.sendingWindow.Get().smtpPortEdit->placeholderText(), QStringLiteral("465"));
        QTest::keyClicks(f.sendingWindow.Get().smtpUserEdit, QStringLiteral("forms@example.com"));
        QTest::keyClicks(f.sendingWindow.Get().passwordFileEdit,
                         QStringLiteral("/home/site/smtp-password"));
        QTest::keyClicks(f.sendingWindow.Get().archiveFolderEdit,
                         QStringLiteral("/home/site/mail-archive"));
        // Closing the window keeps what was typed; the build still reads it.
        f.sendingWindow.Get().closeButton->click();
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        mailvane::BuildInputs expected;
        expected.SingleAddress = mailvane::kSampleAddress;
        expected.Delivery.SenderAddress = "forms@example.com";
        // Listed in member order: host, port, security, login, password file.
        expected.Delivery.Smtp = {"smtp.example.com", "2465", mailvane::SmtpSecurity::Tls,
                                  "forms@example.com", "/home/site/smtp-password"};
        expected.Delivery.ArchiveDir = "/home/site/mail-archive";
        const std::string written = mailvane::test::ReadFile(dir.File("contact.php"));
        QCOMPARE(written, mailvane::JoinScriptLines(
                              mailvane::BuildHandlerScript(WithCheckKeyOf(written, expected))));

        f.SpeedButton3->click();
        for (QLineEdit* field :
             {f.sendingWindow.Get().smtpHostEdit, f.sendingWindow.Get().smtpPortEdit,
              f.sendingWindow.Get().smtpUserEdit, f.sendingWindow.Get().passwordFileEdit,
              f.sendingWindow.Get().archiveFolderEdit})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(f.sendingWindow.Get().startTlsRadio->isChecked());
        QCOMPARE(f.sendingWindow.Get().smtpPortEdit->placeholderText(), QStringLiteral("587"));
        QVERIFY(!f.CurrentInputs().Delivery.Smtp.Enabled());
        QVERIFY(f.CurrentInputs().Delivery.ArchiveDir.empty());
    }

    // A refused sending setting is shown in the error box, and the sending
    // window opens with the keyboard in the field the message is about.
    void sendingRefusalsOpenTheirWindow_data() {
        // Each row sets the Delivery sender and the sending window's fields, then names the
        // control that must hold focus after the box and the exact message text the box must show.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("noTls");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        const QString sender = QStringLiteral("forms@example.com");
        const QString host = QStringLiteral("smtp.example.com");
        // The sender page field is empty, yet focus goes to the server field in the sending
        // window.
        QTest::newRow("server without sender")
            << QString() << host << QString() << false << QString() << QString()
            << QStringLiteral("smtpHostEdit")
            << FromBytes(mailvane::SmtpWithoutSenderMessage("smtp.example.com"));
        // The trailing blank in the server name is what gets it refused.
        QTest::newRow("blank in the server")
            << sender << QStringLiteral("smtp.example.com ") << QString() << false << QString()
            << QString() << QStringLiteral("smtpHostEdit")
            << FromBytes(mailvane::SmtpHostMessage("smtp.example.com "));
        QTest::newRow("port") << sender << host << QStringLiteral("0") << false << QString()
                              << QString() << QStringLiteral("smtpPortEdit")
                              << FromBytes(mailvane::SmtpPortMessage("0"));
        QTest::newRow("blank in the login")
            << sender << host << QString() << false << QStringLiteral("a b") << QString()
            << QStringLiteral("smtpUserEdit") << FromBytes(mailvane::SmtpUserMessage("a b"));
        // A login with no encryption is refused, and focus goes to the radio button that picked
        // it.
        QTest::newRow("login in the clear")
            << sender << host << QString() << true << QStringLiteral("site") << QString()
            << QStringLiteral("noTlsRadio")
            << FromBytes(mailvane::SmtpLoginInTheClearMessage("smtp.example.com"));
        // With no server set, the archive folder alone is checked, and a relative path is refused.
        QTest::newRow("archive") << QString() << QString() << QString() << false << QString()
                                 << QStringLiteral("mail-archive")
                                 << QStringLiteral("archiveFolderEdit")
                                 << FromBytes(mailvane::ArchiveFolderMessage("mail-archive"));
    }

    void sendingRefusalsOpenTheirWindow() {
        QFETCH(QString, sender);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(bool, noTls);
        QFETCH(QString, login);
        QFETCH(QString, archive);
        QFETCH(QString, field);
        QFETCH(QString, message);
        TForm1& f = *form1_;
        f.deliveryPage->senderAddressEdit->setText(sender);
        f.sendingWindow.Get().smtpHostEdit->setText(server);
        f.sendingWindow.Get().smtpPortEdit->setText(port);
        (noTls ? f.sendingWindow.Get().noTlsRadio : f.sendingWindow.Get().startTlsRadio)
            ->setChecked(true);
        f.sendingWindow.Get().smtpUserEdit->setText(login);
        f.sendingWindow.Get().archiveFolderEdit->setText(archive);
        // The window is hidden before the build, so its being visible afterwards shows the refusal
        // opened it.
        QVERIFY(!f.sendingWindow.Get().isVisible());
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // A refused build leaves no snippet in the view.
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QVERIFY(f.sendingWindow.Get().isVisible());
        // The field column holds the objectName of the control that should receive focus.
        QWidget* control = f.sendingWindow.Get().findChild<QWidget*>(field);
        QVERIFY(control != nullptr);
        QTRY_COMPARE(f.sendingWindow.Get().focusWidget(), control);
    }

    void robotRefusalsOpenTheirWindow_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each row is named after its field's objectName, so a failure names the field.
        const auto row = [](const char* field, const char* value, const std::string& message) {
            QTest::newRow(field) << QString::fromLatin1(field) << QString::fromLatin1(value)
                                 << FromBytes(message);
        };
        // The values are out of range, not numbers, negative, a relative folder, and a site
        // without a scheme.
        row("minSecondsEdit", "90000", mailvane::MinSecondsMessage("90000"));
        row("maxLinksEdit", "two", mailvane::MaxLinksMessage("two"));
        row("rateLimitEdit", "-3", mailvane::RateLimitMessage("-3"));
        row("countersFolderEdit", "counters", mailvane::StateDirMessage("counters"));
        row("allowedSitesEdit", "www.example.com", mailvane::SiteMessage("www.example.com"));
    }

    void robotRefusalsOpenTheirWindow() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TForm1& f = *form1_;
        // The field is found by objectName, so each row's name must match a QLineEdit in the
        // robots window.
        auto* control = f.robotsWindow.Get().findChild<QLineEdit*>(field);
        QVERIFY(control != nullptr);
        control->setText(value);
        QVERIFY(!f.robotsWindow.Get().isVisible());
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QVERIFY(f.robotsWindow.Get().isVisible());
        QTRY_COMPARE(f.robotsWindow.Get().focusWidget(), control);
    }

    // Checks that the robots window starts empty, that typed settings reach the snippet and the
    // script, and that Reset empties them again.
    void robotOptionsStartOffAndReachTheBuild() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        for (QLineEdit* field :
             {f.robotsWindow.Get().minSecondsEdit, f.robotsWindow.Get().maxLinksEdit,
              f.robotsWindow.Get().rateLimitEdit, f.robotsWindow.Get().countersFolderEdit,
              f.robotsWindow.Get().allowedSitesEdit})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(!f.robotsWindow.Get().hideAddressCheckBox->isChecked());
        const mailvane::RobotOptions none = f.CurrentInputs().Robots;
        // With nothing set, no robot layer is on, no secret is needed and the address is not
        // hidden.
        QVERIFY(!none.AnyRobotLayer() && !none.NeedsSecret() && !none.HideAddress);

        f.PageControl1->setCurrentWidget(f.deliveryPage);
        f.deliveryPage->robotsButton->click();
        QVERIFY(QTest::qWaitForWindowExposed(&f.robotsWindow.Get()));
        QTest::keyClicks(f.robotsWindow.Get().minSecondsEdit, QStringLiteral("8"));
        QTest::keyClicks(f.robotsWindow.Get().maxLinksEdit, QStringLiteral("2"));
        QTest::keyClicks(f.robotsWindow.Get().rateLimitEdit, QStringLiteral("5"));
        QTest::keyClicks(f.robotsWindow.Get().countersFolderEdit,
                         QStringLiteral("/var/lib/mailvane"));
        QTest::keyClicks(f.robotsWindow.Get().allowedSitesEdit,
                         QStringLiteral(" https://www.example.com  http://localhost:8080 "));
        QTest::mouseClick(f.robotsWindow.Get().hideAddressCheckBox, Qt::LeftButton, {},
                          QPoint(4, f.robotsWindow.Get().hideAddressCheckBox->height() / 2));
        f.robotsWindow.Get().closeButton->click();
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        // The script is the one these settings make, with the secret this
        // build drew.
        const std::string script = mailvane::test::ReadFile(dir.File("contact.php"));
        // The secret is drawn at build time, so it is read from the script after the marker and
        // put into the expected inputs.
        const std::string marker = "$mailvane_secret = \"";
        const std::size_t at = script.find(marker);
        QVERIFY(at != std::string::npos);
        mailvane::BuildInputs expected;
        expected.SingleAddress = mailvane::kSampleAddress;
        expected.Robots.MinSeconds = "8";
        expected.Robots.MaxLinks = "2";
        expected.Robots.RateLimit = "5";
        expected.Robots.StateDir = "/var/lib/mailvane";
        expected.Robots.Sites = {"https://www.example.com", "http://localhost:8080"};
        expected.Robots.HideAddress = true;
        // Exactly 64 characters are taken; a secret of another length makes the two scripts
        // differ.
        expected.Robots.Secret = script.substr(at + marker.size(), 64);
        QCOMPARE(f.Memo1->toPlainText(),
                 Joined(mailvane::BuildFormSnippet(expected, "contact.php")));
        QCOMPARE(script, mailvane::JoinScriptLines(
                             mailvane::BuildHandlerScript(WithCheckKeyOf(script, expected))));

        f.SpeedButton3->click();
        for (QLineEdit* field :
             {f.robotsWindow.Get().minSecondsEdit, f.robotsWindow.Get().maxLinksEdit,
              f.robotsWindow.Get().rateLimitEdit, f.robotsWindow.Get().countersFolderEdit,
              f.robotsWindow.Get().allowedSitesEdit})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(!f.robotsWindow.Get().hideAddressCheckBox->isChecked());
    }

    // Only a PressOk step is planned, so if the save dialog opened before the error box,
    // PressBuild would fail.
    void robotRefusalsComeBeforeTheSaveDialog_data() {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("sites");
        QTest::addColumn<QString>("message");
        QTest::newRow("seconds") << QStringLiteral("soon") << QString()
                                 << FromBytes(mailvane::MinSecondsMessage("soon"));
        // The first site is valid; the message names the second one, which has no scheme.
        QTest::newRow("site") << QString() << QStringLiteral("https://example.com www.example.com")
                              << FromBytes(mailvane::SiteMessage("www.example.com"));
    }

    void robotRefusalsComeBeforeTheSaveDialog() {
        QFETCH(QString, seconds);
        QFETCH(QString, sites);
        QFETCH(QString, message);
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        f.robotsWindow.Get().minSecondsEdit->setText(seconds);
        f.robotsWindow.Get().allowedSitesEdit->setText(sites);
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        // These robot refusals leave the Delivery page in front.
        QCOMPARE(f.PageControl1->currentWidget(), f.deliveryPage);
        QVERIFY(f.Memo1->toPlainText().isEmpty());
    }

    // A sender the build refuses, or a thank-you page given as a bare relative name, is reported
    // before any dialog for saving.
    void deliveryRefusalsComeBeforeTheSaveDialog_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("thankYou");
        QTest::addColumn<QString>("message");
        QTest::newRow("sender") << QStringLiteral("forms@localhost") << QString()
                                << FromBytes(mailvane::SenderAddressMessage("forms@localhost"));
        QTest::newRow("thank-you page") << QString() << QStringLiteral("thanks.html")
                                        << FromBytes(mailvane::ThankYouUrlMessage("thanks.html"));
    }

    void deliveryRefusalsComeBeforeTheSaveDialog() {
        QFETCH(QString, sender);
        QFETCH(QString, thankYou);
        QFETCH(QString, message);
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        f.deliveryPage->senderAddressEdit->setText(sender);
        f.deliveryPage->thankYouEdit->setText(thankYou);
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // The Delivery page stays in front, and no snippet is written.
        QCOMPARE(f.PageControl1->currentWidget(), f.deliveryPage);
        QVERIFY(f.Memo1->toPlainText().isEmpty());
    }

    // Every refusal shows its message in the error box; the driver plans no
    // other dialog, so a save dialog opening would fail the test.
    void refusalShowsItsMessageAndKeepsThePage_data() {
        // choice switches to list mode with no recipients added; noFlags unchecks the four
        // required-field boxes; page is the index in front at the start. Rows are set so that
        // their order shows which refusal comes first.
        QTest::addColumn<bool>("choice");
        QTest::addColumn<bool>("noFlags");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        // The expected texts come from the generator's own message constants, so a reworded
        // message needs no change here.
        const QString noRecipients = QString::fromLatin1(mailvane::kNoRecipientsMessage);
        const QString noValidation = QString::fromLatin1(mailvane::kNoValidationMessage);
        const QString noAddress = QString::fromLatin1(mailvane::kEmptyAddressMessage);
        const QString owner = QStringLiteral("owner@example.com");
        const QString prefix = QStringLiteral("[webform]");
        const QString control =
            QStringLiteral("' holds a control character (a line break, tab or the like), please "
                           "take it out");
        QTest::newRow("empty list, setup page")
            << true << false << owner << prefix << 0 << noRecipients;
        QTest::newRow("empty list, code page")
            << true << false << owner << prefix << 1 << noRecipients;
        QTest::newRow("no flag, setup page")
            << false << true << owner << prefix << 0 << noValidation;
        QTest::newRow("no flag, code page")
            << false << true << owner << prefix << 1 << noValidation;
        // Both faults at once: only the recipient-list message is shown.
        QTest::newRow("both, only the first")
            << true << true << owner << prefix << 0 << noRecipients;
        // The missing required field is reported before the empty address.
        QTest::newRow("no flag before empty address")
            << false << true << QString() << prefix << 0 << noValidation;
        QTest::newRow("empty address") << false << false << QString() << prefix << 1 << noAddress;
        // The empty address is reported before the line break in the prefix.
        QTest::newRow("empty address before prefix")
            << false << false << QString() << QStringLiteral("[web\nform]") << 0 << noAddress;
        // In the message the control character shows as a backslash escape, not as a line break.
        QTest::newRow("line break in address")
            << false << false << QStringLiteral("owner\n@example.com") << prefix << 0
            << QStringLiteral("The single address 'owner\\n@example.com") + control;
        QTest::newRow("tab in prefix")
            << false << false << owner << QStringLiteral("[web\tform]") << 1
            << QStringLiteral("The subject prefix '[web\\tform]") + control;
    }

    void refusalShowsItsMessageAndKeepsThePage() {
        QFETCH(bool, choice);
        QFETCH(bool, noFlags);
        QFETCH(QString, address);
        QFETCH(QString, prefix);
        QFETCH(int, page);
        QFETCH(QString, message);
        mailvane::test::TempDir dir;
        // The current folder is set to the empty temp folder so that a file saved there by mistake
        // makes the final emptiness check fail.
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.Path())));
        TForm1& f = *form1_;
        if (choice)
            f.RadioButton2->click();
        if (noFlags)
            for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4})
                box->setChecked(false);
        f.Edit1->setText(address);
        f.Edit3->setText(prefix);
        QCOMPARE(f.Edit1->text(), address);
        QCOMPARE(f.Edit3->text(), prefix);
        f.PageControl1->setCurrentIndex(page);
        // A stale snippet: the refusal must empty the view.
        f.Memo1->setPlainText(QStringLiteral("old snippet"));

        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Text, message);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // The box offers OK and nothing else.
        QCOMPARE(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(f.PageControl1->currentIndex(), page);
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        // Nothing was written into the current folder.
        QVERIFY(QDir(QString::fromStdString(dir.Path())).isEmpty());
    }

    // After the error box, a refusal about a setting of the Delivery page
    // brings that page to the front with the setting focused; one about a
    // setting of "Form setup" leaves the page in front as it is and focuses
    // the setting when its page is the one in front.
    void refusalShowsTheSettingItNamesAfterTheBox_data() {
        // startPage is the tab in front before the build, page the one expected after the box, and
        // focused the objectName of the widget expected to hold focus; an empty focused means none
        // is checked.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("thankYou");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused");
        const QString owner = QStringLiteral("owner@example.com");
        const QString badSender = QStringLiteral("forms@localhost");
        const QString badPage = QStringLiteral("thanks.html");
        QTest::newRow("sender, from Form setup")
            << badSender << "" << owner << 0 << 2 << "senderAddressEdit";
        QTest::newRow("sender, from Form code")
            << badSender << "" << owner << 1 << 2 << "senderAddressEdit";
        QTest::newRow("thank-you page, from Form setup")
            << "" << badPage << owner << 0 << 2 << "thankYouEdit";
        QTest::newRow("thank-you page, on Delivery")
            << "" << badPage << owner << 2 << 2 << "thankYouEdit";
        QTest::newRow("both, the sender first")
            << badSender << badPage << owner << 1 << 2 << "senderAddressEdit";
        QTest::newRow("empty address, on Form setup") << ""
                                                      << ""
                                                      << "" << 0 << 0 << "Edit1";
        // The empty address is a Form setup setting, but Form code is in front, so focus is not
        // moved at all.
        QTest::newRow("empty address, from Form code") << ""
                                                       << ""
                                                       << "" << 1 << 1 << "";
    }

    void refusalShowsTheSettingItNamesAfterTheBox() {
        QFETCH(QString, sender);
        QFETCH(QString, thankYou);
        QFETCH(QString, address);
        QFETCH(int, startPage);
        QFETCH(int, page);
        QFETCH(QString, focused);
        TForm1& f = *form1_;
        // Focus is reported only in the active window, so the window is made active before the
        // build.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Edit1->setText(address);
        f.deliveryPage->senderAddressEdit->setText(sender);
        f.deliveryPage->thankYouEdit->setText(thankYou);
        f.PageControl1->setCurrentIndex(startPage);
        // Focus starts elsewhere, so a focus change after the box can be seen.
        f.SpeedButton2->setFocus(Qt::OtherFocusReason);
        int pageDuringBox = -1;
        MessageBoxSeen seen;
        const ModalDriver::Step pressOk = ModalDriver::PressOk(&seen);
        // The page is recorded while the box is up: it must still be startPage, so any page change
        // comes only after the box closes.
        ModalDriver driver{[&](QWidget* box) {
            pageDuringBox = f.PageControl1->currentIndex();
            pressOk(box);
        }};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(!seen.Text.isEmpty());
        QCOMPARE(pageDuringBox, startPage);
        QCOMPARE(f.PageControl1->currentIndex(), page);
        if (focused.isEmpty()) {
            // The page in front does not hold the setting: nothing moves.
            QVERIFY(!f.Edit1->hasFocus());
        } else {
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&f));
            QVERIFY(f.focusWidget() != nullptr);
            QCOMPARE(f.focusWidget()->objectName(), focused);
            QVERIFY(f.focusWidget()->hasFocus());
        }
    }

    // After a build that saved the script, the Form code page says where,
    // in a line of its own under the instructions; Reset, a refusal and a
    // build that saved nothing take the line away.
    void buildSaysWhereTheScriptWasSaved() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        // The label is found by objectName, which the saved lambda and the checks below depend on.
        QLabel* line = f.findChild<QLabel*>(QStringLiteral("lblScriptSaved"));
        QVERIFY(line != nullptr);
        QVERIFY(!line->isVisible());
        // An address that gets no warning line, which would share the room.
        f.Edit1->setText(QStringLiteral("owner@our-site.de"));
        // Turns to TabSheet2 and processes events so the label's visibility is up to date, then
        // compares its text with the path in native separators.
        const auto saved = [&f, line](const QString& path) {
            f.PageControl1->setCurrentWidget(f.TabSheet2);
            QCoreApplication::processEvents();
            return line->isVisible() && line->text() == QStringLiteral("The script was saved as ") +
                                                            QDir::toNativeSeparators(path);
        };
        const QString first = Path(dir, "contact.php");
        ModalDriver build{ModalDriver::SaveAs(first)};
        QVERIFY2(PressBuild(build), qPrintable(build.Report()));
        QVERIFY2(saved(first), qPrintable(line->text()));
        QCOMPARE(line->parentWidget(), static_cast<QWidget*>(f.GroupBox4));
        // The line sits in GroupBox4, below Label6.
        QVERIFY(line->geometry().top() > f.Label6->geometry().bottom());

        f.SpeedButton3->click();
        QVERIFY(!line->isVisible());

        // A long path wraps, and the page still has room for all of it.
        const char* const folders =
            "a folder with a rather long name/and another one/and a third one named as long";
        // mkpath creates every nested folder, so the deep path can be saved to.
        QVERIFY(QDir().mkpath(Path(dir, folders)));
        const QString deep = Path(dir, folders) + QStringLiteral("/contact-form-handler.php");
        ModalDriver again{ModalDriver::SaveAs(deep)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        QVERIFY2(saved(deep), qPrintable(line->text()));
        // Once laid out again.
        QTRY_VERIFY(line->height() >= 3 * line->fontMetrics().lineSpacing());
        // The page's minimum size fits, and the label lies inside its group box with no less
        // height than its wrapped text needs.
        QTRY_VERIFY(f.TabSheet2->layout()->minimumSize().height() <= f.TabSheet2->height());
        QVERIFY(f.GroupBox4->rect().contains(line->geometry()));
        QVERIFY(line->height() >= line->heightForWidth(line->width()));

        f.Edit1->clear();
        // The empty address makes this build refuse; PressOk only closes the box.
        ModalDriver refused{ModalDriver::PressOk()};
        QVERIFY2(PressBuild(refused), qPrintable(refused.Report()));
        QVERIFY(!line->isVisible());

        f.Edit1->setText(QStringLiteral("owner@example.com"));
        ModalDriver third{ModalDriver::SaveAs(first)};
        QVERIFY2(PressBuild(third), qPrintable(third.Report()));
        QVERIFY(saved(first));
        // A cancelled save also removes the line left by the build before it.
        ModalDriver cancelled{ModalDriver::CancelSave()};
        QVERIFY2(PressBuild(cancelled), qPrintable(cancelled.Report()));
        QVERIFY(!line->isVisible());

        // The folder does not exist, so the save fails; the second step presses OK on the error
        // box that follows.
        ModalDriver failing{ModalDriver::SaveAs(Path(dir, "no-such-folder/contact.php")),
                            ModalDriver::PressOk()};
        QVERIFY2(PressBuild(failing), qPrintable(failing.Report()));
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        QVERIFY(!line->isVisible());
    }

    // The snippet shows in the system's fixed-width font, each long line
    // broken only after a blank, whatever else Unicode would break at; the
    // text stays exactly the snippet.
    void snippetViewBreaksLinesOnlyAfterBlanks_data() {
        // File names with hyphens give Unicode line breaks after the hyphens, and the modern HTML
        // option gives a different snippet; in both cases breaks may come only after blanks.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("modern");
        QTest::newRow("plain name") << "contact.php" << false;
        QTest::newRow("hyphens in the name") << "my-contact-form-handler.php" << false;
        QTest::newRow("modern html") << "contact-form.php" << true;
    }

    void snippetViewBreaksLinesOnlyAfterBlanks() {
        QFETCH(QString, file);
        QFETCH(bool, modern);
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        // The family must be the system's fixed-width font, and the font actually chosen must be
        // fixed-pitch.
        QCOMPARE(f.Memo1->font().family(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QVERIFY(QFontInfo(f.Memo1->font()).fixedPitch());
        f.deliveryPage->modernHtmlCheckBox->setChecked(modern);
        // A long URL makes snippet lines wider than the view, so some lines must wrap.
        f.deliveryPage->thankYouEdit->setText(
            QStringLiteral("https://www.example.com/contact/thank-you-for-writing.html"));
        // Path takes a const char*, so the file name is converted through Latin-1.
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, file.toLatin1().constData()))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCoreApplication::processEvents();
        QTextDocument* document = f.Memo1->document();
        int wrapped = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            (void)f.Memo1->document()->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            const QString text = block.text();
            for (int i = 1; i < layout->lineCount(); ++i) {
                ++wrapped;
                const int start = layout->lineAt(i).textStart();
                const QString before = text.left(start);
                QVERIFY2(before.endsWith(QLatin1Char(' ')) || before.endsWith(QLatin1Char('\t')),
                         qPrintable(before + QStringLiteral("|") + text.mid(start)));
            }
        }
        // The view is narrower than the snippet's long lines.
        QVERIFY(wrapped > 0);
    }

    // A cancelled save clears the old snippet, turns to TabSheet2 and leaves the current folder
    // empty.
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

    // When the script can't be written, the error box names the file, the page stays on TabSheet1
    // and the snippet is still built; after that, a build to a good path works as usual.
    void fileErrorNamesTheFileAndTheWindowGoesOn() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        const QString unreachable = Path(dir, "no-such-folder/contact.php");
        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::SaveAs(unreachable), ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QVERIFY2(seen.Text.contains(QDir::toNativeSeparators(unreachable)), qPrintable(seen.Text));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
        QVERIFY(f.Memo1->toPlainText().contains(QStringLiteral("action=\"contact.php\"")));

        // The window keeps working: the next build succeeds.
        const QString good = Path(dir, "contact.php");
        ModalDriver again{ModalDriver::SaveAs(good)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        QVERIFY(QFile::exists(good));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    }

    // SpeedButton5 copies the view's snippet to the clipboard; it must equal the default
    // single-mode snippet for contact.php.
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
        // The current folder is restored before any check, because a failing QVERIFY returns at
        // once and would leave it pointing at the temp folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.Path())));
        SaveDialogSeen seen;
        ModalDriver driver{ModalDriver::CancelSave(&seen)};
        const bool done = PressBuild(driver);
        QDir::setCurrent(before);
        QVERIFY2(done, qPrintable(driver.Report()));
        // The dialog opens in the home folder, not in the current folder set just above.
        QCOMPARE(QDir(seen.Directory), QDir(QDir::homePath()));
        QCOMPARE(seen.OfferedName, QStringLiteral("contact.php"));
    }

    // List mode with two recipients makes the snippet long enough for the view to scroll.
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
        QVERIFY2(bar->isVisible() && bar->maximum() > 0, "the snippet needs scrolling here");
        QCOMPARE(bar->value(), 0);
        // The block at the view's top-left is the first one, so the view really shows the
        // snippet's start.
        QCOMPARE(f.Memo1->cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
        CheckOneClearHandle(bar, true);
        // One wheel step down: still one handle, no longer at the top.
        QWheelEvent wheel(QPointF(10, 10), f.Memo1->viewport()->mapToGlobal(QPointF(10, 10)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent is delivered at once, so the scroll bar has moved by the next line.
        QCoreApplication::sendEvent(f.Memo1->viewport(), &wheel);
        QVERIFY(bar->value() > 0);
        CheckOneClearHandle(bar, false);
    }
};

} // namespace

// The caller owns the returned test object.
std::unique_ptr<QObject> mailvane::test::MakeBuildFromWindowTest() {
    return std::make_unique<BuildFromWindowTest>();
}

#include "BuildFromWindowTest.moc"
