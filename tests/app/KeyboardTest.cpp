// SPDX-License-Identifier: MIT
// Keyboard use of every window: each opens with the keyboard on its first
// control (a settings window opened again on the one used last), so what
// is typed at once lands there; Tab visits every control once, in the
// order they are laid out, and nothing that shows no focus; the Alt
// shortcuts reach their controls, one letter each.
#include "WindowFixture.h"
#include "WindowTests.h"
#include "app/WindowParts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <utility>

using mailvane::SettingsWindow;
using mailvane::TForm1;
using mailvane::WithoutMnemonic;
using mailvane::test::ModalDriver;

namespace {

QString Describe(const QWidget* w) {
    return w == nullptr ? QStringLiteral("(nothing)")
                        : QStringLiteral("%1 (%2)").arg(
                              w->objectName(), QString::fromLatin1(w->metaObject()->className()));
}

// Whether the keyboard in `w` shows: a control that draws its focus.
bool ShowsFocus(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QTabBar*>(w) != nullptr ||
           qobject_cast<const QAbstractItemView*>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(w) != nullptr;
}

// Every control of `window` Tab may stop on as it stands.
QSet<QWidget*> TabStops(QWidget* window) {
    QSet<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(window) &&
            w->window() == window && w->focusProxy() == nullptr)
            stops.insert(w);
    return stops;
}

// `b` follows `a` when read top to bottom, left to right: in the same row
// and to its right, or in a row below.
bool Follows(const QRect& a, const QRect& b) {
    const bool sameRow = (b.center().y() >= a.top() && b.center().y() <= a.bottom()) ||
                         (a.center().y() >= b.top() && a.center().y() <= b.bottom());
    return sameRow ? b.left() >= a.center().x() : b.top() >= a.center().y();
}

// The scroll area `w` lies in (its page), if any.
QScrollArea* PageAreaOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() != nullptr && area->widget()->isAncestorOf(w))
            return area;
    return nullptr;
}

// Where `a` and `b` lie for reading order: two controls of one scrolling
// page where the page puts them, unscrolled; a control of a page against
// one outside it where the page's area is.
std::pair<QRect, QRect> LaidOut(QWidget* a, QWidget* b, QWidget* window) {
    QScrollArea* pa = PageAreaOf(a);
    QScrollArea* pb = PageAreaOf(b);
    const auto at = [window](QWidget* w, QScrollArea* area, bool inPage) {
        if (area == nullptr)
            return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inPage)
            return QRect(area->mapTo(window, QPoint(0, 0)), area->size());
        return QRect(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
    };
    const bool samePage = pa != nullptr && pa == pb;
    return {at(a, pa, samePage), at(b, pb, samePage)};
}

// Makes `window` the active one, as a window manager would once it opens
// or a dialog over it closes (the offscreen platform leaves that to us).
bool Activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

// Presses Tab from the window's first stop round to it again: every stop
// of the window once, each one a control that shows the focus, in layout
// order.
void CheckTabOrder(QWidget* window) {
    QVERIFY(Activate(window));
    // From where reading starts: the tabs above the pages, else the control
    // the window opened on (its first).
    QWidget* first = window->findChild<QTabBar*>();
    if (first == nullptr || !first->isVisible())
        first = QApplication::focusWidget();
    if (first == nullptr || first->window() != window)
        first = mailvane::FirstTabStop(window);
    QVERIFY(first != nullptr);
    QString walked;
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QList<QWidget*> visited{first};
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        QVERIFY2(now != nullptr && now->window() == window,
                 qPrintable(QStringLiteral("Tab after %1 left the window for %2")
                                .arg(Describe(visited.last()), Describe(now))));
        if (now == first)
            break;
        QVERIFY2(!visited.contains(now),
                 qPrintable(QStringLiteral("Tab came to %1 twice").arg(Describe(now))));
        visited << now;
    }
    QVERIFY2(QApplication::focusWidget() == first, "Tab never came round to the first control");
    for (QWidget* w : visited)
        walked += w->objectName() + QLatin1Char(' ');
    const QSet<QWidget*> stops = TabStops(window);
    for (QWidget* w : visited) {
        QVERIFY2(ShowsFocus(w),
                 qPrintable(QStringLiteral("a stop that shows nothing: ") + Describe(w)));
        QVERIFY2(!w->objectName().isEmpty(), qPrintable(Describe(w)));
        QVERIFY2(stops.contains(w), qPrintable(Describe(w)));
    }
    for (QWidget* w : stops)
        QVERIFY2(visited.contains(w),
                 qPrintable(QStringLiteral("Tab never reaches ") + Describe(w)));
    for (qsizetype i = 1; i < visited.size(); ++i) {
        const auto [a, b] = LaidOut(visited[i - 1], visited[i], window);
        QVERIFY2(Follows(a, b),
                 qPrintable(QStringLiteral("Tab goes back from %1 to %2 (%3)")
                                .arg(Describe(visited[i - 1]), Describe(visited[i]), walked)));
    }
}

class KeyboardTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private:
    SettingsWindow& OpenSettings(const QString& which) {
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        if (which == QLatin1String("robots")) {
            f.deliveryPage->robotsButton->click();
            return f.robotsWindow.Get();
        }
        if (which == QLatin1String("sending")) {
            f.deliveryPage->sendingButton->click();
            return f.sendingWindow.Get();
        }
        f.deliveryPage->fieldsButton->click();
        return f.fieldsWindow.Get();
    }

private slots:
    // Opened and typed into at once, a settings window keeps what was
    // typed: "3, Tab, 2" fills the first two fields. Closed with Escape
    // and opened again, it is back on the field used last.
    void keyboardSettingsWindowsTakeTypingAtOnce_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::newRow("Robots") << "robots"
                                << "minSecondsEdit"
                                << "maxLinksEdit";
        QTest::newRow("Sending") << "sending"
                                 << "smtpHostEdit"
                                 << "smtpPortEdit";
        QTest::newRow("Fields") << "fields"
                                << "fieldList"
                                << "addFieldButton";
    }

    void keyboardSettingsWindowsTakeTypingAtOnce() {
        QFETCH(QString, which);
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        SettingsWindow& w = OpenSettings(which);
        QVERIFY(Activate(&w));
        QWidget* first = w.findChild<QWidget*>(firstName);
        QWidget* second = w.findChild<QWidget*>(secondName);
        QVERIFY(first != nullptr && second != nullptr);
        QCOMPARE(QApplication::focusWidget(), first);
        auto* firstField = qobject_cast<QLineEdit*>(first);
        if (firstField != nullptr)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        auto* secondField = qobject_cast<QLineEdit*>(second);
        if (secondField != nullptr)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        if (firstField != nullptr)
            QCOMPARE(firstField->text(), QStringLiteral("3"));
        if (secondField != nullptr)
            QCOMPARE(secondField->text(), QStringLiteral("2"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!w.isVisible());
        OpenSettings(which);
        QVERIFY(Activate(&w));
        QTRY_COMPARE(QApplication::focusWidget(), second);
    }

    void keyboardTabFollowsTheLayout_data() {
        QTest::addColumn<QString>("which");
        for (const char* which : {"setup page", "code page", "delivery page", "robots", "sending",
                                  "fields", "recipients"})
            QTest::newRow(which) << QString::fromLatin1(which);
    }

    void keyboardTabFollowsTheLayout() {
        QFETCH(QString, which);
        TForm1& f = *form1_;
        QWidget* window = &f;
        if (which == QLatin1String("code page")) {
            // With the saved script's line and its button shown.
            mailvane::test::TempDir dir;
            ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
            QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
            QVERIFY(f.liveCheckButton->isVisible());
        } else if (which == QLatin1String("delivery page")) {
            f.PageControl1->setCurrentWidget(f.deliveryPage);
        } else if (which == QLatin1String("recipients")) {
            f.RadioButton2->click();
            f.SpeedButton1->click();
            AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
            AddRecipient(QStringLiteral("Service"), QStringLiteral("service@example.com"));
            form2_->ListView1->setCurrentItem(form2_->ListView1->topLevelItem(1));
            window = form2_;
        } else if (which != QLatin1String("setup page")) {
            window = &OpenSettings(which);
        }
        CheckTabOrder(window);
    }

    // Each Alt shortcut of the main window's pages, Robots and Sending
    // takes the keyboard to its control: a caption's to its field, a
    // choice's to the choice (ticking it), a button's presses it; no
    // letter is taken twice in what shows at one time.
    void keyboardAltShortcutsReachTheirControls_data() {
        QTest::addColumn<QString>("which");
        for (const char* which : {"setup page", "code page", "delivery page", "robots", "sending"})
            QTest::newRow(which) << QString::fromLatin1(which);
    }

    void keyboardAltShortcutsReachTheirControls() {
        QFETCH(QString, which);
        TForm1& f = *form1_;
        QWidget* window = &f;
        if (which == QLatin1String("code page")) {
            f.PageControl1->setCurrentWidget(f.TabSheet2);
        } else if (which == QLatin1String("delivery page")) {
            f.PageControl1->setCurrentWidget(f.deliveryPage);
        } else if (which != QLatin1String("setup page")) {
            window = &OpenSettings(which);
        }
        QVERIFY(Activate(window));
        // The shortcut letters of what shows now, with their owners.
        QHash<QChar, QWidget*> owners;
        QList<QWidget*> shown;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible())
                continue;
            const QString text = w->property("text").toString();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at < 0 || at + 1 >= text.size() || text[at + 1] == QLatin1Char('&'))
                continue;
            const QChar letter = text[at + 1].toLower();
            QVERIFY2(!owners.contains(letter),
                     qPrintable(QStringLiteral("Alt+%1 is both %2 and %3")
                                    .arg(letter, Describe(owners.value(letter)), Describe(w))));
            owners.insert(letter, w);
            shown << w;
        }
        if (window == &f) {
            const QTabBar* bar = f.PageControl1->tabBar();
            for (int i = 0; i < bar->count(); ++i) {
                const QString text = bar->tabText(i);
                const qsizetype at = text.indexOf(QLatin1Char('&'));
                QVERIFY2(at >= 0, qPrintable(text));
                QVERIFY2(!owners.contains(text[at + 1].toLower()), qPrintable(text));
            }
        }
        // Every field and choice in view has one.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible() || !w->isEnabled())
                continue;
            const bool choice = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
            const bool field = qobject_cast<QLineEdit*>(w) != nullptr;
            if (!choice && !field)
                continue;
            bool reached = choice && owners.values().contains(w);
            for (QWidget* owner : shown)
                if (auto* label = qobject_cast<QLabel*>(owner); label && label->buddy() == w)
                    reached = true;
            if (field && !reached)
                for (QWidget* owner : shown)
                    if (qobject_cast<QRadioButton*>(owner) &&
                        WithoutMnemonic(owner->property("text").toString()) == w->accessibleName())
                        reached = true;
            QVERIFY2(reached, qPrintable(QStringLiteral("no Alt shortcut reaches ") + Describe(w)));
        }

        for (QWidget* owner : shown) {
            const QString text = owner->property("text").toString();
            const QChar letter = text[text.indexOf(QLatin1Char('&')) + 1];
            auto* button = qobject_cast<QAbstractButton*>(owner);
            auto* label = qobject_cast<QLabel*>(owner);
            if (button != nullptr && !button->isCheckable()) {
                // Pressing them would build, quit, close or open windows:
                // each answers its letter, as the platform makes it.
                QCOMPARE(button->shortcut(), QKeySequence::mnemonic(text));
                QVERIFY(!button->shortcut().isEmpty());
                continue;
            }
            QWidget* target = label != nullptr ? label->buddy() : owner;
            QVERIFY2(target != nullptr, qPrintable(Describe(owner)));
            if (!target->isEnabled())
                continue;
            mailvane::FirstTabStop(window)->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(QApplication::focusWidget(), letter.toLatin1(), Qt::AltModifier);
            QTRY_VERIFY2(QApplication::focusWidget() == target,
                         qPrintable(QStringLiteral("Alt+%1 went to %2, not %3")
                                        .arg(letter, Describe(QApplication::focusWidget()),
                                             Describe(target))));
        }
    }

    // The recipient window opens with the keyboard in its list; closed,
    // the main window has it again.
    void keyboardRecipientWindowOpensOnItsList() {
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(Activate(form2_));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form2_->ListView1));
        form2_->close();
        QVERIFY(Activate(&f));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    QApplication::focusWidget()->window() == &f);
    }
};

} // namespace

std::unique_ptr<QObject> mailvane::test::MakeKeyboardTest() {
    return std::make_unique<KeyboardTest>();
}

#include "KeyboardTest.moc"
