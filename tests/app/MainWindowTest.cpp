// SPDX-License-Identifier: MIT
// Tests of the main window: its controls, names and captions as it opens,
// its layout (run again at a device pixel ratio of 2), its handlers other
// than the build, and what a first-time user meets in it.
#include "LayoutChecks.h"
#include "WindowFixture.h"
#include "WindowTests.h"
#include "app/Icons.h"
#include "app/WindowParts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

using mailvane::TForm1;
using mailvane::WithoutMnemonic;
using mailvane::test::CheckCaptionsFit;
using mailvane::test::MessageBoxSeen;
using mailvane::test::ModalDriver;
using mailvane::test::SaveDialogSeen;

namespace {

// Navy text colour that the radio buttons, the four check boxes and Label4 must carry in their
// palette's WindowText role, as checked in mainWindowStartsInItsDesignedState.
const QColor kNavy(0, 0, 128);

// Qt Test suite for the main window and the recipient window, using the form1_ and form2_ windows
// held by WindowFixture. Each slot under private slots is a test, and a slot ending in _data fills
// the rows its namesake is run once per.
class MainWindowTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private:
    // Resolves a name used by the layout checks. "Form1" and "Form2" give the windows themselves,
    // and "Form2/X" looks up X in the recipient window only; mid(6) drops the six-character
    // prefix, so "Form2/SpeedButton1" looks up "SpeedButton1". Any other name is looked up
    // recursively in the main window first and then in the recipient window. The result is null
    // when neither has it.
    QWidget* Control(const QString& name) const {
        // A window is not its own child, so the two window names have to be matched before
        // findChild is tried.
        if (name == QLatin1String("Form1"))
            return form1_.get();
        if (name == QLatin1String("Form2"))
            return form2_;
        if (name.startsWith(QLatin1String("Form2/")))
            return form2_->findChild<QWidget*>(name.mid(6));
        // A bare name shared by both windows, such as SpeedButton1, always resolves to the main
        // window's control; the "Form2/" prefix is the only way to reach the other one.
        QWidget* found = form1_->findChild<QWidget*>(name);
        return found ? found : form2_->findChild<QWidget*>(name);
    }

    // Named controls lie inside their parent and do not overlap a sibling.
    void CheckArrangement(const QStringList& names) const {
        // The shared helper gets its widgets through Control, so it accepts the same "Form1",
        // "Form2" and "Form2/" names.
        mailvane::test::CheckArrangement(names,
                                         [this](const QString& name) { return Control(name); });
    }

    // Main-window controls from all three pages whose placement CheckArrangement checks, once per
    // page with that page in front.
    static QStringList MainControlNames() {
        return {QStringLiteral("PageControl1"),
                QStringLiteral("TabSheet1"),
                QStringLiteral("Bevel1"),
                QStringLiteral("GroupBox1"),
                QStringLiteral("RadioButton1"),
                QStringLiteral("Edit1"),
                QStringLiteral("RadioButton2"),
                QStringLiteral("Edit2"),
                QStringLiteral("SpeedButton1"),
                QStringLiteral("Label2"),
                QStringLiteral("GroupBox2"),
                QStringLiteral("Label1"),
                QStringLiteral("CheckBox1"),
                QStringLiteral("CheckBox2"),
                QStringLiteral("CheckBox3"),
                QStringLiteral("CheckBox4"),
                QStringLiteral("GroupBox3"),
                QStringLiteral("Label3"),
                QStringLiteral("Label4"),
                QStringLiteral("Edit3"),
                QStringLiteral("SpeedButton2"),
                QStringLiteral("SpeedButton3"),
                QStringLiteral("SpeedButton4"),
                QStringLiteral("TabSheet2"),
                QStringLiteral("Bevel2"),
                QStringLiteral("GroupBox4"),
                QStringLiteral("Label5"),
                QStringLiteral("Label6"),
                QStringLiteral("GroupBox5"),
                QStringLiteral("Memo1"),
                QStringLiteral("SpeedButton5"),
                QStringLiteral("deliveryPage"),
                QStringLiteral("deliveryBevel"),
                QStringLiteral("senderGroup"),
                QStringLiteral("senderCaption"),
                QStringLiteral("senderAddressEdit"),
                QStringLiteral("senderHelp"),
                QStringLiteral("mailAndFormGroup"),
                QStringLiteral("utf8CheckBox"),
                QStringLiteral("utf8Help"),
                QStringLiteral("spamTrapCheckBox"),
                QStringLiteral("spamTrapHelp"),
                QStringLiteral("modernHtmlCheckBox"),
                QStringLiteral("modernHtmlHelp"),
                QStringLiteral("thankYouGroup"),
                QStringLiteral("thankYouCaption"),
                QStringLiteral("thankYouEdit"),
                QStringLiteral("thankYouHelp"),
                QStringLiteral("sendingButton"),
                QStringLiteral("fieldsButton"),
                QStringLiteral("imgSBIMG"),
                QStringLiteral("lblTextLink")};
    }

    // Every control below `node` has a name; a button's is its caption.
    static void WalkAccessible(QAccessibleInterface* node, int& controls) {
        // QVERIFY only returns from this call, so each caller, including the recursion below,
        // checks QTest::currentTestFailed itself.
        QVERIFY(node != nullptr);
        // Only these roles count as controls that need a name. Labels, groups, panes and other
        // containers are still walked for their children, but are neither counted nor checked.
        static const QList<QAccessible::Role> kControls = {
            QAccessible::PushButton,   QAccessible::CheckBox,       QAccessible::RadioButton,
            QAccessible::EditableText, QAccessible::PageTab,        QAccessible::List,
            QAccessible::Tree,         QAccessible::Table,          QAccessible::ComboBox,
            QAccessible::SpinBox,      QAccessible::Slider,         QAccessible::Link,
            QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::Dial};
        // An interface need not stand for a QWidget, as with a tab inside a tab bar. The failure
        // message then shows "?" instead of an object name.
        auto* widget = qobject_cast<QWidget*>(node->object());
        const QString where = widget != nullptr ? widget->objectName() : QStringLiteral("?");
        // A control that is visited more than once, as on repeated passes over the same window,
        // adds to the count each time.
        if (kControls.contains(node->role())) {
            ++controls;
            const QString name = node->text(QAccessible::Name);
            // The role is printed as its integer enum value next to the object name, so a failure
            // points to both.
            QVERIFY2(
                !name.isEmpty(),
                qPrintable(
                    QStringLiteral("%1 (role %2) has no name").arg(where).arg(int(node->role()))));
            // Buttons with a caption (a tab bar's arrows have only a name).
            if (auto* button = qobject_cast<QAbstractButton*>(widget);
                button != nullptr && !button->text().isEmpty())
                QCOMPARE(name, button->text().remove(QLatin1Char('&')));
        }
        // The walk goes depth first and stops at the first failure, so one unnamed control gives
        // one message instead of a cascade from the later siblings.
        for (int i = 0; i < node->childCount(); ++i) {
            WalkAccessible(node->child(i), controls);
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    // --- the main window as it opens -------------------------------------

    void controlsHaveTheirNamesKindsAndCaptions_data() {
        // Sets up the name, kind and caption columns that controlsHaveTheirNamesKindsAndCaptions
        // fetches, and row adds one of those rows. An empty caption means the control is checked
        // for no caption text.
        mailvane::test::ControlTableColumns();
        const auto row = mailvane::test::ControlRow;
        // Rows are plain object names looked up in the main window. Rows prefixed with "Form2/"
        // are looked up in the recipient window, since its buttons reuse the names SpeedButton1 to
        // SpeedButton3.
        row("PageControl1", "QTabWidget", "");
        row("TabSheet1", "QWidget", "Form setup");
        row("Bevel1", "QFrame", "");
        row("GroupBox1", "QGroupBox", "Address email could be sent to");
        row("RadioButton1", "QRadioButton", "Single address");
        // Edit1 and Edit2 start from the sample address and summary constants, the same values
        // that Reset puts back (see resetRestoresTheSettingsButNotListPageOrLastName).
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
        row("deliveryPage", "QWidget", "Delivery");
        row("deliveryBevel", "QFrame", "");
        row("senderGroup", "QGroupBox", "Sender address");
        row("senderCaption", "QLabel", "Sender");
        row("senderAddressEdit", "QLineEdit", "");
        row("senderHelp", "QLabel", "Address on your site that the emails are sent from.");
        row("mailAndFormGroup", "QGroupBox", "Email and form");
        row("utf8CheckBox", "QCheckBox", "Send as UTF-8");
        row("utf8Help", "QLabel", "Lets people write in any language, accents and all.");
        row("spamTrapCheckBox", "QCheckBox", "Spam trap");
        row("spamTrapHelp", "QLabel", "A hidden field for robots, their emails get dropped.");
        row("modernHtmlCheckBox", "QCheckBox", "Modern html");
        row("modernHtmlHelp", "QLabel", "Html5 form with labels, checked by the browser too.");
        row("thankYouGroup", "QGroupBox", "Thank you page");
        row("thankYouCaption", "QLabel", "Page");
        row("thankYouEdit", "QLineEdit", "");
        row("thankYouHelp", "QLabel", "Page shown after sending, instead of the normal one.");
        row("moreSettingsGroup", "QGroupBox", "More settings");
        // robotsButton lies inside the delivery page's group, and the recursive findChild still
        // reaches it by its bare name.
        row("robotsButton", "QToolButton", "Robot checks");
        row("sendingButton", "QToolButton", "Server and archive");
        row("fieldsButton", "QToolButton", "Fields");
        row("imgSBIMG", "QLabel", "");
        row("lblTextLink", "QLabel", "Vist my website");
        // ListView1 has no "Form2/" prefix but belongs to the recipient window. The lookup below
        // searches the main window only, so this row passes only while the recipient window is a
        // child of the main window.
        row("ListView1", "QTreeWidget", "");
        row("Form2/SpeedButton1", "QToolButton", "Add email");
        row("Form2/SpeedButton2", "QToolButton", "Delete email");
        row("Form2/SpeedButton3", "QToolButton", "Close");
    }

    // Unlike Control, a bare name is never retried in the recipient window. A null widget is
    // passed on to CheckControl, which reports the missing control under its name.
    void controlsHaveTheirNamesKindsAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QWidget* widget = nullptr;
        if (name.startsWith(QLatin1String("Form2/")))
            widget = form2_->findChild<QWidget*>(name.mid(6));
        else
            widget = form1_->findChild<QWidget*>(name);
        mailvane::test::CheckControl(widget, name, kind, caption);
    }

    void mainWindowStartsInItsDesignedState() {
        // Checks that the main window opens on the first page in single-address mode: Edit1 is
        // editable, while Edit2 and the Edit button stay disabled until the second radio button is
        // chosen.
        TForm1& f = *form1_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Mailvane"));
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
        QVERIFY(f.RadioButton1->isChecked());
        QVERIFY(!f.RadioButton2->isChecked());
        QVERIFY(f.Edit1->isEnabled());
        QVERIFY(!f.Edit2->isEnabled());
        QVERIFY(!f.SpeedButton1->isEnabled());
        // Only the domain of the sample address is pinned here; the exact text is covered by the
        // table row for Edit1.
        QVERIFY(f.Edit1->text().endsWith(QLatin1String("@example.com")));
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4})
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QVERIFY(!f.Memo1->isReadOnly());
        // Plain text only: pasted or generated HTML is never rendered.
        QVERIFY(f.Memo1->document()->toPlainText().isEmpty());
        // The banner label scales its picture to its own size and starts with no picture at all.
        QVERIFY(f.imgSBIMG->hasScaledContents());
        QVERIFY(f.imgSBIMG->pixmap().isNull());
        QCOMPARE(f.lblTextLink->cursor().shape(), Qt::PointingHandCursor);
        // The banner timer is set to 200 ms but is not running when the window opens.
        QCOMPARE(f.tmSBIMG->interval(), 200);
        QVERIFY(!f.tmSBIMG->isActive());
        // The summary shows its start, not its tail.
        QCOMPARE(f.Edit2->cursorPosition(), 0);

        // An explicit initializer_list<QWidget*> is needed because the list mixes radio buttons,
        // check boxes and a label, which a braced list could not deduce as one element type.
        for (QWidget* w :
             std::initializer_list<QWidget*>{f.RadioButton1, f.RadioButton2, f.CheckBox1,
                                             f.CheckBox2, f.CheckBox3, f.CheckBox4, f.Label4})
            QVERIFY2(w->palette().color(QPalette::WindowText) == kNavy,
                     qPrintable(w->objectName()));
        // The Build, Reset and Quit buttons are bold at 10 points, while the copy button on the
        // second page is bold at 8.
        for (QToolButton* b : {f.SpeedButton2, f.SpeedButton3, f.SpeedButton4}) {
            QVERIFY(b->font().bold());
            QCOMPARE(b->font().pointSize(), 10);
        }
        QVERIFY(f.SpeedButton5->font().bold());
        QCOMPARE(f.SpeedButton5->font().pointSize(), 8);
    }

    void windowsAreFixedSizeWithOnlyTheirTitleButtons() {
        // The main window has minimize and close buttons but no maximize button, and its minimum
        // and maximum sizes are equal, so the user cannot resize it.
        TForm1& f = *form1_;
        const Qt::WindowFlags flags = f.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QCOMPARE(f.size(), f.minimumSize());
        const QRect area = f.screen()->availableGeometry();
        // Centring is checked only when the window fits the screen's width. The one-pixel
        // tolerance covers rounding in QRect::center: for an area 1920 wide, centre x is 959, and
        // a 700-wide frame at 610 has centre 959, but at 609 or 611 it is off by one.
        if (f.width() <= area.width())
            // The window with its frame is what is centred.
            QVERIFY2(qAbs(f.frameGeometry().center().x() - area.center().x()) <= 1,
                     qPrintable(QStringLiteral("window %1, screen area %2")
                                    .arg(QDebug::toString(f.frameGeometry()))
                                    .arg(QDebug::toString(area))));

        // The recipient window: hidden at start, a fixed-size tool window
        // with only a close button.
        QVERIFY(!form2_->isVisible());
        // The recipient window is a Qt::Tool window with a close button and neither minimize nor
        // maximize.
        QCOMPARE(form2_->windowTitle(), QStringLiteral("Manage emails"));
        QCOMPARE(form2_->windowType(), Qt::Tool);
        QVERIFY(form2_->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(form2_->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form2_->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The Edit button starts disabled, and clicking a disabled button does nothing, so it is
        // enabled here to open the recipient window through its click handler.
        form1_->SpeedButton1->setEnabled(true);
        form1_->SpeedButton1->click();
        QVERIFY(form2_->isVisible());
        // The recipient window is sized like the main window: min equals max equals the current
        // size.
        QCOMPARE(form2_->minimumSize(), form2_->maximumSize());
        QCOMPARE(form2_->size(), form2_->minimumSize());

        QTreeWidget* list = form2_->ListView1;
        // Two columns, name and email. The column widths are lower bounds scaled from design units
        // with the recipient window's font, not fixed pixel counts.
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name (description)"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Email address"));
        const mailvane::DesignScale d(form2_->font());
        QVERIFY(list->columnWidth(0) >= d(110));
        QVERIFY(list->header()->sectionSize(1) >= d(160));
        // SingleSelection lets only one recipient be picked at a time, e.g. for Delete email.
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // --- layout: runs again with QT_SCALE_FACTOR=2 -------------------------

    void layoutKeepsEveryCaptionWhole() {
        // The ratio is logged so the output tells the plain run apart from the QT_SCALE_FACTOR=2
        // run.
        qInfo("device pixel ratio %g", form1_->devicePixelRatioF());
        bool scaled = false;
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
        if (scaled)
            QCOMPARE(form1_->devicePixelRatioF(), factor);
        for (QWidget* page : std::initializer_list<QWidget*>{form1_->TabSheet1, form1_->TabSheet2,
                                                             form1_->deliveryPage}) {
            // A page gets its real geometry only once it is current and pending layout events have
            // run, so each page is brought to front before its captions are measured.
            form1_->PageControl1->setCurrentWidget(page);
            QCoreApplication::processEvents();
            CheckCaptionsFit(form1_.get());
            // The test stops at the first page that fails, so later pages do not pile up messages
            // from one cause.
            if (QTest::currentTestFailed())
                return;
        }
        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        CheckCaptionsFit(form2_);
        // Each settings window is opened through its button on the delivery page and must be
        // exposed before its captions are measured.
        form1_->deliveryPage->robotsButton->click();
        QVERIFY(QTest::qWaitForWindowExposed(&form1_->robotsWindow.Get()));
        CheckCaptionsFit(&form1_->robotsWindow.Get());
        form1_->deliveryPage->sendingButton->click();
        QVERIFY(QTest::qWaitForWindowExposed(&form1_->sendingWindow.Get()));
        CheckCaptionsFit(&form1_->sendingWindow.Get());
        form1_->deliveryPage->fieldsButton->click();
        QVERIFY(QTest::qWaitForWindowExposed(&form1_->fieldsWindow.Get()));
        CheckCaptionsFit(&form1_->fieldsWindow.Get());
    }

    // Every named control on each page must lie inside its parent and clear of its siblings. The
    // Form setup page is then checked for its top-to-bottom order.
    void layoutPlacesControlsInsideParentsWithoutOverlap() {
        for (QWidget* page : std::initializer_list<QWidget*>{form1_->TabSheet1, form1_->TabSheet2,
                                                             form1_->deliveryPage}) {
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
        // QRect::bottom is top + height - 1, so bottom < top allows widgets that touch but not
        // ones that overlap: a group at top 10 with height 20 has bottom 29, and the next may
        // start at 30.
        QVERIFY(f.GroupBox1->geometry().bottom() < f.GroupBox2->geometry().top());
        QVERIFY(f.GroupBox2->geometry().bottom() < f.GroupBox3->geometry().top());
        for (QToolButton* b : {f.SpeedButton2, f.SpeedButton3, f.SpeedButton4}) {
            QVERIFY(f.GroupBox3->geometry().bottom() < b->geometry().top());
            // All three action buttons share the top edge of Build, so they form one row, and the
            // x checks below keep them in the order Build, Reset, Quit.
            QCOMPARE(b->geometry().top(), f.SpeedButton2->geometry().top());
        }
        QVERIFY(f.SpeedButton2->x() < f.SpeedButton3->x());
        QVERIFY(f.SpeedButton3->x() < f.SpeedButton4->x());
        // The link under the pages; the banner between them takes its room
        // only with a banner to show (none here).
        QVERIFY(f.imgSBIMG->isHidden());
        // With the banner hidden, the gap between the scroll box holding the pages and the link
        // must be smaller than the banner's height. A gap at least that tall would mean the hidden
        // banner still holds its place.
        QVERIFY(f.ScrollBox1->geometry().bottom() < f.lblTextLink->geometry().top());
        QVERIFY2(f.lblTextLink->geometry().top() - f.ScrollBox1->geometry().bottom() <
                     f.imgSBIMG->height(),
                 "the empty banner's room is left between the pages and the link");
        // The link spans at least the width of the page control.
        QVERIFY(f.lblTextLink->width() >= f.PageControl1->width());

        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        // Only the list and the first button go through the shared overlap check. The prefix is
        // needed because a bare SpeedButton1 would resolve to the main window's button.
        CheckArrangement({QStringLiteral("ListView1"), QStringLiteral("Form2/SpeedButton1")});
        // All three buttons of the recipient window must lie within it and under the list, and
        // neighbours in the row must not overlap.
        QList<QWidget*> row{form2_->SpeedButton1, form2_->SpeedButton2, form2_->SpeedButton3};
        for (QWidget* b : row) {
            QVERIFY(form2_->rect().contains(b->geometry()));
            QVERIFY(form2_->ListView1->geometry().bottom() < b->geometry().top());
        }
        QVERIFY(!row[0]->geometry().intersects(row[1]->geometry()));
        QVERIFY(!row[1]->geometry().intersects(row[2]->geometry()));
    }

    void layoutDeliveryPageFitsTheWindowAsItIs() {
        // Bringing the delivery page to front must neither resize the window nor make it
        // resizable.
        TForm1& f = *form1_;
        const QSize window = f.size();
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        QCoreApplication::processEvents();
        QCOMPARE(f.size(), window);
        QCOMPARE(f.minimumSize(), f.maximumSize());
        // The third tab fits in the drawn width, so it does not widen the
        // window; the two drawn tabs keep their width.
        const mailvane::DesignScale d(f.font());
        QTabBar* bar = f.PageControl1->tabBar();
        // The tab bar's preferred width must stay within 393 design units, and the two first tabs
        // must keep at least 150 each. Adding the third tab must therefore neither widen the
        // window nor narrow the first two.
        QVERIFY2(bar->sizeHint().width() <= d(393),
                 qPrintable(QStringLiteral("tabs %1 wide").arg(bar->sizeHint().width())));
        QVERIFY(bar->tabRect(0).width() >= d(150) && bar->tabRect(1).width() >= d(150));
        // The page gets at least the room its layout asks for, so nothing
        // on it is squeezed; the other pages set the window's size.
        const QSize needed = f.deliveryPage->layout()->minimumSize();
        QVERIFY2(f.deliveryPage->width() >= needed.width() &&
                     f.deliveryPage->height() >= needed.height(),
                 qPrintable(QStringLiteral("page %1x%2 < %3x%4")
                                .arg(f.deliveryPage->width())
                                .arg(f.deliveryPage->height())
                                .arg(needed.width())
                                .arg(needed.height())));
        // The delivery page must need no more height than the Form setup page's layout, so that
        // page and not this one sets the window's height.
        QVERIFY2(needed.height() <= f.TabSheet1->layout()->minimumSize().height(),
                 qPrintable(QStringLiteral("the page needs %1, the first one %2")
                                .arg(needed.height())
                                .arg(f.TabSheet1->layout()->minimumSize().height())));
        // Every widget on the delivery page needs an object name, because lookups by name reach
        // its controls. The message names the class of any unnamed widget.
        for (QWidget* w : f.deliveryPage->findChildren<QWidget*>())
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
        // Groups in order, each help line under its control, on one line.
        QVERIFY(f.deliveryPage->senderGroup->geometry().bottom() <
                f.deliveryPage->mailAndFormGroup->geometry().top());
        QVERIFY(f.deliveryPage->mailAndFormGroup->geometry().bottom() <
                f.deliveryPage->thankYouGroup->geometry().top());
        QVERIFY(f.deliveryPage->thankYouGroup->geometry().bottom() <
                f.deliveryPage->moreSettingsGroup->geometry().top());
        // The robots, the sending and the fields buttons side by side in
        // one row, what each opens in its tip.
        QCOMPARE(f.deliveryPage->sendingButton->y(), f.deliveryPage->robotsButton->y());
        QCOMPARE(f.deliveryPage->fieldsButton->y(), f.deliveryPage->robotsButton->y());
        QVERIFY(f.deliveryPage->robotsButton->geometry().right() <
                f.deliveryPage->sendingButton->geometry().left());
        QVERIFY(f.deliveryPage->sendingButton->geometry().right() <
                f.deliveryPage->fieldsButton->geometry().left());
        for (QToolButton* button : {f.deliveryPage->robotsButton, f.deliveryPage->sendingButton,
                                    f.deliveryPage->fieldsButton})
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        // Pairs each control with the help line that explains it.
        const std::pair<QWidget*, QLabel*> pairs[] = {
            {f.deliveryPage->senderAddressEdit, f.deliveryPage->senderHelp},
            {f.deliveryPage->utf8CheckBox, f.deliveryPage->utf8Help},
            {f.deliveryPage->spamTrapCheckBox, f.deliveryPage->spamTrapHelp},
            {f.deliveryPage->modernHtmlCheckBox, f.deliveryPage->modernHtmlHelp},
            {f.deliveryPage->thankYouEdit, f.deliveryPage->thankYouHelp}};
        // Each help line must sit below its control and stay on one line: with a line spacing of
        // 16 pixels, a label must be under 32 pixels tall.
        for (const auto& [control, help] : pairs) {
            QVERIFY2(control->geometry().bottom() < help->geometry().top(),
                     qPrintable(help->objectName()));
            QVERIFY2(help->height() < 2 * QFontMetrics(help->font()).lineSpacing(),
                     qPrintable(help->objectName() + QStringLiteral(" takes more than a line")));
        }
    }

    // --- main window handlers ---------------------------------------------

    void radioButtonsSwitchTheFields() {
        // The second radio button disables Edit1 and enables the Edit button, and the first one
        // reverses this. Edit2 stays disabled in both modes.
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

    void resetRestoresTheSettingsButNotListPageOrLastName() {
        // TempDir gives the build a place to save. Its path is joined to the file name by Path.
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        // The state is changed on every front before Reset: list mode, a recipient added, another
        // address, two checks cleared, another prefix, and a finished build that fills Memo1 and
        // moves to the Form code page.
        f.RadioButton2->click();
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        form2_->close();
        f.Edit1->setText(QStringLiteral("someone@example.org"));
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox3})
            box->setChecked(false);
        f.Edit3->setText(QStringLiteral("[other]"));
        const QString chosen = Path(dir, "chosen.php");
        // The driver answers the save dialog opened by the build, saving as chosen.php. PressBuild
        // returns false when the dialog was not handled as planned, and the driver's report then
        // explains why.
        ModalDriver driver{ModalDriver::SaveAs(chosen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(!f.Memo1->toPlainText().isEmpty());
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);

        // Reset (SpeedButton3).
        f.SpeedButton3->click();

        // Reset clears the generated code and restores every Form setup value and the
        // single-address mode with its enabled states.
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
        QCOMPARE(ListNames(), QStringList{QStringLiteral("Sales")});
        // A second build, cancelled at the dialog, shows what name the dialog now offers. After
        // Reset it is still chosen.php, the name picked before.
        SaveDialogSeen seen;
        ModalDriver again{ModalDriver::CancelSave(&seen)};
        QVERIFY2(PressBuild(again), qPrintable(again.Report()));
        QCOMPARE(seen.OfferedName, QStringLiteral("chosen.php"));
    }

    // Rows cover an empty view, markup with tabs and doubled spaces plus typed text holding an
    // ampersand, and a no-break space between letters. In each row the clipboard must receive the
    // characters exactly as they stand.
    void copyPutsExactlyTheViewTextOnTheClipboard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty view") << QString() << QString();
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
        // The text is set directly and then extended by real key presses at the end, so the copy
        // must also include what the user typed.
        f.Memo1->setPlainText(text);
        f.Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.Memo1, typed);
        const QString expected = text + typed;
        // Only the length is compared here, to confirm the typed text landed. For example, "a",
        // U+00A0, "b" with nothing typed is 3 characters. The content itself is compared on the
        // clipboard below.
        QCOMPARE(f.Memo1->toPlainText().size(), expected.size());

        f.SpeedButton5->click();

        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // The copy also leaves the whole text selected, from 0 to its full length.
        QCOMPARE(f.Memo1->textCursor().selectionStart(), 0);
        QCOMPARE(f.Memo1->textCursor().selectionEnd(), expected.size());
    }

    // --- the window as a first-time user meets it -------------------------

    void tabMovesTheFocusOnFromTheSnippetView() {
        // A plain-text view would otherwise take Tab as a character. Here both Tab and Shift+Tab
        // must move the focus away and leave "<p>" as it was.
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Memo1->setPlainText(QStringLiteral("<p>"));
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            // The focus is set again on each pass, because the previous key press moved it off
            // Memo1.
            f.Memo1->setFocus(Qt::OtherFocusReason);
            QVERIFY(f.Memo1->hasFocus());
            QTest::keyClick(f.Memo1, modifiers == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab,
                            modifiers);
            QVERIFY2(!f.Memo1->hasFocus(), modifiers == Qt::NoModifier ? "Tab" : "Shift+Tab");
            QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("<p>"));
        }
    }

    // With the focus, a flat button answers Enter (the main keys and the
    // keypad's) as it answers Space; Enter with a modifier is no press.
    void enterAndSpacePressAFocusedFlatButton_data() {
        // Key and modifier columns are stored as ints and cast back to Qt::Key and
        // Qt::KeyboardModifiers when the key is sent.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        const int none = Qt::NoModifier;
        // Keypad Enter arrives as Key_Enter with KeypadModifier and still counts as one press.
        // Return with Ctrl must count as none.
        QTest::newRow("Reset, Return") << "SpeedButton3" << int(Qt::Key_Return) << none << 1;
        QTest::newRow("Reset, keypad Enter")
            << "SpeedButton3" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Reset, Space") << "SpeedButton3" << int(Qt::Key_Space) << none << 1;
        QTest::newRow("Reset, Ctrl+Return")
            << "SpeedButton3" << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("copy, Return") << "SpeedButton5" << int(Qt::Key_Return) << none << 1;
        QTest::newRow("Delete email, Return")
            << "Form2/SpeedButton2" << int(Qt::Key_Return) << none << 1;
        QTest::newRow("Delete email, Space")
            << "Form2/SpeedButton2" << int(Qt::Key_Space) << none << 1;
    }

    void enterAndSpacePressAFocusedFlatButton() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        QWidget* window = form1_.get();
        // A "Form2/" name is stripped of its prefix and looked up in the recipient window, which
        // must be shown first. The copy button lies on the Form code page, so that page is brought
        // to front so the button is visible and can take the focus.
        if (button.startsWith(QLatin1String("Form2/"))) {
            window = form2_;
            button = button.mid(6);
            form2_->show();
        } else if (button == QLatin1String("SpeedButton5")) {
            form1_->PageControl1->setCurrentWidget(form1_->TabSheet2);
        }
        window->activateWindow();
        // A tool window counts as active with its parent; it must be the
        // active window itself to take the focus.
        QTRY_COMPARE(QApplication::activeWindow(), window);
        auto* target = window->findChild<QToolButton*>(button);
        QVERIFY(target != nullptr);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        int pressed = 0;
        // Counts clicked signals, so the test measures presses as the button emits them rather
        // than any handler's side effect.
        connect(target, &QToolButton::clicked, this, [&pressed] { ++pressed; });
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed, presses);
    }

    // The first control of the first page has the focus as the window
    // opens, and keeps it once the window is active.
    void firstControlOfTheFirstPageHasTheFocusAtStart() {
        // Once the window is active, the focus must be on RadioButton1, the first control of the
        // Form setup page.
        TForm1& f = *form1_;
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.RadioButton1));
        // A window made while another one is active gets it as well.
        TForm1 second;
        QCOMPARE(second.focusWidget(), static_cast<QWidget*>(second.RadioButton1));
    }

    // --- fit: run again on small screens at scales 1, 1.5 and 2 ------------

    // Each window lies whole, frame and all, in its screen's free area; the
    // main window's pages keep their size and, where the window would not
    // fit, scroll within it, every part of them in reach; the banner and
    // the link stay in view. MAILVANE_EXPECT_SCROLL (set for the small
    // screens) says whether the pages must scroll (1) or must not (0).
    void fitWindowsStayWholeOnTheirScreen() {
        TForm1& f = *form1_;
        // Pending layout events are processed before any geometry is read.
        QCoreApplication::processEvents();
        const QRect area = f.screen()->availableGeometry();
        qInfo("screen area %dx%d, window %dx%d, pages %dx%d", area.width(), area.height(),
              f.frameGeometry().width(), f.frameGeometry().height(), f.PageControl1->width(),
              f.PageControl1->height());
        // The frame, not just the client area, must fit inside the screen's free area, which
        // excludes panels and task bars.
        QVERIFY2(area.contains(f.frameGeometry()),
                 qPrintable(QDebug::toString(f.frameGeometry()) + QStringLiteral(" outside ") +
                            QDebug::toString(area)));
        // The page control keeps its preferred size, grown to at least its minimum hint. It is
        // never shrunk to fit the screen; ScrollBox1 scrolls instead.
        QCOMPARE(f.PageControl1->size(),
                 f.PageControl1->sizeHint().expandedTo(f.PageControl1->minimumSizeHint()));
        QScrollArea* box = f.ScrollBox1;
        const QSize view = box->viewport()->size();
        QScrollBar* across = box->horizontalScrollBar();
        QScrollBar* down = box->verticalScrollBar();
        const bool scrolls = across->isVisible() || down->isVisible();
        // Whatever does not fit in the view is reached with the bars.
        QCOMPARE(std::max(0, f.PageControl1->width() - view.width()), across->maximum());
        QCOMPARE(std::max(0, f.PageControl1->height() - view.height()), down->maximum());
        // A bar is visible exactly when it has something to scroll.
        QCOMPARE(across->isVisible(), across->maximum() > 0);
        QCOMPARE(down->isVisible(), down->maximum() > 0);
        QVERIFY2(f.rect().contains(f.lblTextLink->geometry()), "the link is cut off");
        // Without scrolling, the viewport must be exactly the pages' size, with no spare room left
        // around them.
        if (!scrolls)
            QCOMPARE(view, f.PageControl1->size());
        // An empty or unset variable sets no expectation. "1" requires scrolling, and any other
        // value requires none.
        const QByteArray expected = qgetenv("MAILVANE_EXPECT_SCROLL");
        if (!expected.isEmpty())
            QCOMPARE(scrolls, expected == "1");

        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        // The recipient window must fit on the same screen area, frame included.
        QVERIFY2(area.contains(form2_->frameGeometry()),
                 qPrintable(QDebug::toString(form2_->frameGeometry())));
        // The last field of a page below the view is scrolled into view
        // when it takes the focus.
        if (scrolls) {
            // thankYouEdit is the field checked for being scrolled into view. It must at least
            // partly intersect the viewport once it has the focus with TabFocusReason, the reason
            // a Tab press gives.
            f.PageControl1->setCurrentWidget(f.deliveryPage);
            f.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            f.deliveryPage->thankYouEdit->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            // The field's rect is mapped into viewport coordinates so it can be compared with the
            // viewport's own rect.
            const QRect field(f.deliveryPage->thankYouEdit->mapTo(box->viewport(), QPoint(0, 0)),
                              f.deliveryPage->thankYouEdit->size());
            QVERIFY2(box->viewport()->rect().intersects(field),
                     qPrintable(QDebug::toString(field)));
        }
    }

    // The save dialog every build opens lies whole, frame and all, in the
    // screen's free area, its file name field and its buttons in it; the
    // recipient window opens centred over the main window (as far as the
    // screen lets it), frame and all on the screen.
    void fitSaveDialogAndRecipientWindowLieOnTheScreen() {
        TForm1& f = *form1_;
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QRect area = f.screen()->availableGeometry();
        QRect dialogFrame;
        QStringList outside;
        // Runs when the build's save dialog appears. It records the dialog's frame and every
        // visible line edit or button that is not wholly on the free area, then cancels, so the
        // build ends without saving.
        ModalDriver driver{[&](QWidget* dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCoreApplication::processEvents();
            dialogFrame = dialog->frameGeometry();
            // The parts a save needs: where the name is typed, and the
            // buttons.
            for (QWidget* part : dialog->findChildren<QWidget*>()) {
                const bool needed = qobject_cast<QLineEdit*>(part) != nullptr ||
                                    qobject_cast<QAbstractButton*>(part) != nullptr;
                // Hidden parts are skipped, since only what the user can see has to fit.
                if (!needed || !part->isVisible())
                    continue;
                const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
                if (!area.contains(onScreen))
                    outside << part->objectName() + QLatin1Char(' ') + QDebug::toString(onScreen);
            }
            ModalDriver::CancelSave()(dialog);
        }};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        // The sizes are logged so a failure on a small screen shows how much room there was.
        qInfo("screen area %dx%d, save dialog %dx%d", area.width(), area.height(),
              dialogFrame.width(), dialogFrame.height());
        QVERIFY2(area.contains(dialogFrame),
                 qPrintable(QDebug::toString(dialogFrame) + QStringLiteral(" outside ") +
                            QDebug::toString(area)));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));

        f.PageControl1->setCurrentWidget(f.TabSheet1);
        // The second radio button enables the Edit button, which opens the recipient window.
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        QCoreApplication::processEvents();
        const QRect recipients = form2_->frameGeometry();
        QVERIFY2(area.contains(recipients), qPrintable(QDebug::toString(recipients)));
        // Centred over the main window where the screen has room for that.
        const QPoint wanted =
            f.frameGeometry().center() - QPoint(recipients.width() / 2, recipients.height() / 2);
        const QRect centred(wanted, recipients.size());
        // The position is checked only when the centred rect fits on the free area, because
        // otherwise the window is allowed to move. Up to 4 pixels of Manhattan distance are
        // allowed, which covers rounding and frame differences.
        if (area.contains(centred))
            QVERIFY2((recipients.topLeft() - wanted).manhattanLength() <= 4,
                     qPrintable(QDebug::toString(recipients) + QStringLiteral(" not at ") +
                                QDebug::toString(centred)));
    }

    void flatButtonsCarryPicturesBesideTheirCaptions() {
        // The window icon and the application icon at 48 pixels must both draw a picture.
        QVERIFY(!form1_->windowIcon().isNull());
        QVERIFY(!mailvane::ApplicationIcon().pixmap(48).isNull());
        // The recipient window is a child of the main window.
        // The settings windows are made when first opened.
        (void)form1_->robotsWindow.Get();
        (void)form1_->sendingWindow.Get();
        (void)form1_->fieldsWindow.Get();
        // The search is recursive from the main window. It reaches the recipient window's buttons
        // and, once created above, those of the three settings windows.
        const QList<QToolButton*> buttons = form1_->findChildren<QToolButton*>();
        int checked = 0;
        for (QToolButton* button : buttons) {
            // The tab bar's own scroll arrows are Qt's, not the window's.
            if (qobject_cast<QTabBar*>(button->parentWidget()) != nullptr)
                continue;
            QVERIFY2(!button->text().isEmpty(), qPrintable(button->objectName()));
            QVERIFY2(!button->icon().pixmap(16).isNull(), qPrintable(button->objectName()));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            ++checked;
        }
        // Two more each in the robot, the sending and the fields settings:
        // the button that opens them, and Close; one for the live check; Up
        // and Down in the recipient window.
        QCOMPARE(checked, 17);
        // Without an icon theme the built-in pictures stand in.
        for (const char* name :
             {"document-save", "edit-undo", "application-exit", "document-edit", "list-add",
              "list-remove", "window-close", "edit-copy", "go-up", "go-down"})
            QVERIFY2(!mailvane::ThemeIcon(name).pixmap(16).isNull(), name);
    }

    void everyControlHasAnAccessibleNameEqualToItsCaption() {
        TForm1& f = *form1_;
        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        int controls = 0;
        // Both windows are walked with each of the first two pages in front, so the tree reflects
        // the controls of the current page. The count adds up over all four passes, which is why
        // the bound is twice 20.
        for (QWidget* page : {f.TabSheet1, f.TabSheet2}) {
            f.PageControl1->setCurrentWidget(page);
            for (QWidget* window : std::initializer_list<QWidget*>{&f, form2_})
                WalkAccessible(QAccessible::queryAccessibleInterface(window), controls);
        }
        QVERIFY(controls >= 2 * 20);
        // Fields take the caption that labels them.
        const std::pair<QWidget*, QString> labelled[] = {
            {f.Edit1, WithoutMnemonic(f.RadioButton1->text())},
            {f.Edit2, WithoutMnemonic(f.RadioButton2->text())},
            {f.Edit3, WithoutMnemonic(f.Label4->text())},
            {f.Memo1, f.GroupBox5->title()},
            {form2_->ListView1, form2_->windowTitle()},
        };
        for (const auto& [widget, caption] : labelled)
            QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name),
                     caption);
    }

    // Quit (SpeedButton4) must hide the main window even while the recipient window is open.
    void quitClosesTheMainWindow() {
        // The recipient window, even when open, is a window of the main
        // window and so does not keep the program alive once it closes.
        form2_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        // The recipient window's native window is transient for the main window's, which ties it
        // to the main window.
        QCOMPARE(form2_->windowHandle()->transientParent(), form1_->windowHandle());
        form1_->SpeedButton4->click();
        QVERIFY(!form1_->isVisible());
    }

    void escapingErrorIsShownAndTheProgramGoesOn() {
        // The two records collect the text and icon of each message box, in the order the driver
        // answers them with OK.
        MessageBoxSeen standard;
        MessageBoxSeen unknown;
        ModalDriver driver{ModalDriver::PressOk(&standard), ModalDriver::PressOk(&unknown)};
        // A std::exception must be shown with its what() text and a Critical icon. A thrown int
        // must still produce a box with some text.
        mailvane::RunGuarded(form1_.get(), [] { throw std::runtime_error("disk on fire"); });
        mailvane::RunGuarded(form1_.get(), [] { throw 42; });
        bool ran = false;
        // A third call, after both failures, must still run its function, and the main window must
        // still be visible.
        mailvane::RunGuarded(form1_.get(), [&ran] { ran = true; });
        // Events are processed before the driver is asked whether both boxes were answered.
        QCoreApplication::processEvents();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        QVERIFY(ran);
        QCOMPARE(standard.Text, QStringLiteral("disk on fire"));
        QCOMPARE(standard.Icon, QMessageBox::Critical);
        QVERIFY(!unknown.Text.isEmpty());
        QVERIFY(form1_->isVisible());
    }
};

} // namespace

// Hands a new suite out as a plain QObject, so the class itself stays inside the anonymous
// namespace of this file.
std::unique_ptr<QObject> mailvane::test::MakeMainWindowTest() {
    return std::make_unique<MainWindowTest>();
}

#include "MainWindowTest.moc"
