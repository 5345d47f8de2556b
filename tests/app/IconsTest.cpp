// SPDX-License-Identifier: MIT
// Tests of the built-in pictures behind the theme icons: which file serves
// each size, how large the picture comes out, the disabled look, and that
// no picture is decoded before it is drawn. Decodes are counted where
// QtGui's PNG reader starts one (png_create_read_struct, taken over here
// and passed on to libpng), so the count sees every PNG the process reads.
#include "app/Icons.h"

#include "TestObjects.h"
#include "WindowTests.h"
#include "app/Main.h"
#include "app/MultiEmails.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#ifdef __linux__
#include <dlfcn.h>
#define MAILVANE_COUNTS_PNG_DECODES 1
#endif

namespace {

int g_pngDecodes = 0;

} // namespace

#ifdef MAILVANE_COUNTS_PNG_DECODES
// Every PNG that QtGui decodes starts here.
extern "C" void* png_create_read_struct(const char* version, void* error, void* onError,
                                        void* onWarning) {
    using Create = void* (*)(const char*, void*, void*, void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "png_create_read_struct"));
    ++g_pngDecodes;
    return real(version, error, onError, onWarning);
}
#endif

namespace {

QImage FileImage(const QString& name, int side) {
    QImage image(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(side));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Drawn(const QIcon& icon, int side, QIcon::Mode mode = QIcon::Normal) {
    // At a pixel ratio of 1 the size asked for is the size in pixels.
    return icon.pixmap(QSize(side, side), 1.0, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void builtInIconsDrawTheFileThatServesEachSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("application");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("file");
        QTest::addColumn<int>("drawn");
        const QString app = QString::fromLatin1(mailvane::kApplicationId);
        // Exact sizes come from their own file, sizes between two files
        // from the larger one shrunk, sizes past the largest file from that
        // file unchanged (never blown up).
        QTest::newRow("button at 16") << "document-save" << false << 16 << 16 << 16;
        QTest::newRow("button at 32") << "edit-copy" << false << 32 << 32 << 32;
        QTest::newRow("button at 12") << "list-add" << false << 12 << 16 << 12;
        QTest::newRow("button at 24") << "window-close" << false << 24 << 32 << 24;
        QTest::newRow("button at 64") << "edit-undo" << false << 64 << 32 << 32;
        QTest::newRow("program at 48") << app << true << 48 << 48 << 48;
        QTest::newRow("program at 100") << app << true << 100 << 128 << 100;
        QTest::newRow("program at 256") << app << true << 256 << 256 << 256;
        QTest::newRow("program at 512") << app << true << 512 << 256 << 256;
    }

    void builtInIconsDrawTheFileThatServesEachSize() {
        QFETCH(QString, name);
        QFETCH(bool, application);
        QFETCH(int, asked);
        QFETCH(int, file);
        QFETCH(int, drawn);
        const QByteArray latin = name.toLatin1();
        const QIcon icon = application ? mailvane::BuiltInApplicationIcon()
                                       : mailvane::BuiltInButtonIcon(latin.constData());
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(drawn, drawn));
        const QImage expected = FileImage(name, file);
        QVERIFY(!expected.isNull());
        const QImage got = Drawn(icon, asked);
        QCOMPARE(got.size(), QSize(drawn, drawn));
        if (drawn == file)
            QCOMPARE(got, expected);
        else
            QCOMPARE(got,
                     expected.scaled(drawn, drawn, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The style's disabled look is made from the same picture.
        const QImage disabled = Drawn(icon, asked, QIcon::Disabled);
        QCOMPARE(disabled.size(), got.size());
        QVERIFY(disabled != got);
    }

    void builtInIconsListTheirSizesWithoutReadingAFile() {
#ifndef MAILVANE_COUNTS_PNG_DECODES
        MAILVANE_QSKIP("PNG decodes are counted on Linux only");
#endif
        const int before = g_pngDecodes;
        const QIcon button = mailvane::BuiltInButtonIcon("list-remove");
        const QIcon program = mailvane::BuiltInApplicationIcon();
        QCOMPARE(button.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        QCOMPARE(program.availableSizes(),
                 (QList<QSize>{QSize(48, 48), QSize(128, 128), QSize(256, 256)}));
        QCOMPARE(button.actualSize(QSize(20, 20)), QSize(20, 20));
        QCOMPARE(g_pngDecodes, before);
        // One file for one size, read once however often it is drawn, and
        // also for the disabled look.
        (void)Drawn(button, 16);
        QCOMPARE(g_pngDecodes, before + 1);
        (void)Drawn(button, 16);
        (void)Drawn(button, 16, QIcon::Disabled);
        (void)Drawn(button, 12);
        QCOMPARE(g_pngDecodes, before + 1);
        (void)Drawn(button, 32);
        QCOMPARE(g_pngDecodes, before + 2);
    }

    // The windows are built, and shown, without a picture being decoded
    // that is not on the screen: at most one file per button drawn, and
    // none of the program's icon, which the offscreen windows never draw.
    void windowsDecodeOnlyThePicturesTheyDraw() {
#ifndef MAILVANE_COUNTS_PNG_DECODES
        MAILVANE_QSKIP("PNG decodes are counted on Linux only");
#endif
        {
            // The style's own pictures (the group frame in Fusion) are
            // decoded once per process: drawn here first, they stay out of
            // the count.
            QWidget warm;
            auto* layout = new QVBoxLayout(&warm);
            layout->addWidget(new QGroupBox(QStringLiteral("Group")));
            layout->addWidget(new QCheckBox(QStringLiteral("Check")));
            layout->addWidget(new QRadioButton(QStringLiteral("Radio")));
            layout->addWidget(new QLineEdit(QStringLiteral("Line")));
            auto* tabs = new QTabWidget;
            tabs->addTab(new QPlainTextEdit, QStringLiteral("Tab"));
            layout->addWidget(tabs);
            auto* button = new QToolButton;
            button->setText(QStringLiteral("Button"));
            button->setAutoRaise(true);
            layout->addWidget(button);
            (void)warm.grab();
        }
        const int before = g_pngDecodes;
        QApplication::setWindowIcon(mailvane::ApplicationIcon());
        mailvane::TForm1 form1;
        form1.SetRecipientWindow(new mailvane::TForm2(form1));
        QCOMPARE(g_pngDecodes - before, 0);

        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));
        (void)form1.grab();
        const auto buttonsOn = [](QWidget* page) {
            int count = 0;
            for (QToolButton* button : page->findChildren<QToolButton*>())
                if (button->objectName().startsWith(QLatin1String("SpeedButton")))
                    ++count;
            return count;
        };
        const int setupButtons = buttonsOn(form1.TabSheet1);
        QCOMPARE(setupButtons, 4);
        const int afterSetup = g_pngDecodes - before;
        QVERIFY2(afterSetup <= setupButtons, qPrintable(QString::number(afterSetup)));
        // Drawn again, nothing new is read.
        (void)form1.grab();
        QCOMPARE(g_pngDecodes - before, afterSetup);
        form1.PageControl1->setCurrentWidget(form1.TabSheet2);
        (void)form1.grab();
        QVERIFY(g_pngDecodes - before <= afterSetup + buttonsOn(form1.TabSheet2));
        form1.close();
        QApplication::setWindowIcon(QIcon());
    }
};

} // namespace

namespace mailvane::test {

std::unique_ptr<QObject> MakeIconsTest() {
    return std::make_unique<IconsTest>();
}

} // namespace mailvane::test

#include "IconsTest.moc"
