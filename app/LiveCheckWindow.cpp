// SPDX-License-Identifier: MIT
// The live check's window. The check itself (a request of up to 20 s) runs
// on a thread of its own; its result comes back to the window through a
// queued call, so only the user-interface thread touches widgets. The
// server's texts are shown as plain text, never as rich text.
#include "app/LiveCheckWindow.h"

#include "app/ScreenFit.h"
#include "app/WindowParts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <ctime>
#include <optional>

namespace mailvane {

namespace {

// The URL of the last check, kept while the program runs (never stored).
QString& RememberedUrl() {
    // A function-local static, made on the first call and shared by every LiveCheckWindow, so a
    // window made later still offers the URL an earlier one asked for.
    static QString url;
    return url;
}

// Plain-text format keeps the server's texts from being read as markup; the object name is what
// ReportLines searches for to find the label again.
QLabel* PlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Each line can be selected and copied, by mouse or keyboard; "Copy
    // report" copies them all.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QString LevelCaption(livecheck::Level level) {
    return QString::fromLatin1(livecheck::LevelName(level));
}

// A colour for each level that reads on the window's background (4.5:1
// and more on white).
QString LevelStyle(livecheck::Level level) {
    // Problem breaks out to the red style below, as does any value outside the three named levels.
    switch (level) {
    case livecheck::Level::Ok:
        return QStringLiteral("color: #1b6e20; font-weight: bold;");
    case livecheck::Level::Warning:
        return QStringLiteral("color: #8a5300; font-weight: bold;");
    case livecheck::Level::Problem:
        break;
    }
    return QStringLiteral("color: #b00020; font-weight: bold;");
}

} // namespace

LiveCheckWindow::LiveCheckWindow(QWidget* parent, livecheck::FormPoster poster)
    : QDialog(parent), poster_(std::move(poster)) {
    setObjectName(QStringLiteral("LiveCheckWindow"));
    setWindowTitle(QStringLiteral("Check the live form"));
    auto* layout = new QVBoxLayout(this);
    headingLabel_ = PlainLabel(QString(), "checkHeadingLabel", this);
    layout->addWidget(headingLabel_);

    reportScrollArea_ = new QScrollArea(this);
    reportScrollArea_->setObjectName(QStringLiteral("reportScrollArea"));
    reportScrollArea_->setWidgetResizable(true);
    reportScrollArea_->setFrameShape(QFrame::NoFrame);
    reportBox_ = new QWidget(reportScrollArea_);
    reportBox_->setObjectName(QStringLiteral("reportBox"));
    reportLayout_ = new QVBoxLayout(reportBox_);
    reportLayout_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the report layout: rows are inserted before it so they
    // gather at the top, and ClearReport removes everything but it.
    reportLayout_->addStretch(1);
    reportScrollArea_->setWidget(reportBox_);
    layout->addWidget(reportScrollArea_, 1);

    summaryLabel_ = PlainLabel(QString(), "checkSummaryLabel", this);
    layout->addWidget(summaryLabel_);

    auto* buttons = new QDialogButtonBox(this);
    sendTestButton =
        buttons->addButton(QStringLiteral("&Send a test mail"), QDialogButtonBox::ActionRole);
    sendTestButton->setObjectName(QStringLiteral("sendTestButton"));
    sendTestButton->setToolTip(QStringLiteral(
        "Check again and have the script send one test mail to the form's address."));
    // Not auto-default, so it never becomes the dialog's default button and Enter cannot send a
    // mail.
    sendTestButton->setAutoDefault(false);
    connect(sendTestButton, &QPushButton::clicked, this, &LiveCheckWindow::sendTestButtonClick);
    copyReportButton =
        buttons->addButton(QStringLiteral("C&opy report"), QDialogButtonBox::ActionRole);
    copyReportButton->setObjectName(QStringLiteral("copyReportButton"));
    copyReportButton->setAutoDefault(false);
    connect(copyReportButton, &QPushButton::clicked, this, &LiveCheckWindow::copyReportButtonClick);
    closeButton_ = buttons->addButton(QDialogButtonBox::Close);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    // Close rejects, which hides the dialog without deleting it, so the same window can run the
    // next check.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const DesignScale scale(font());
    resize(scale(560), scale(360));
}

// Joining blocks the closing thread until RunLiveCheck returns, so the worker's lambda never runs
// on a destroyed object.
LiveCheckWindow::~LiveCheckWindow() {
    // The request ends within its deadline; its queued answer dies with
    // this object.
    if (worker_.joinable())
        worker_.join();
}

QString LiveCheckWindow::LastUrl() {
    return RememberedUrl();
}

bool LiveCheckWindow::CheckLiveForm(const QString& scriptPath, bool sendTest) {
    bool accepted = false;
    // Asked over the parent when there is one, so the question appears even while this window is
    // still hidden.
    const QString url =
        QInputDialog::getText(
            parentWidget() != nullptr ? parentWidget() : this,
            QStringLiteral("Check the live form"),
            QStringLiteral("The address of the form's script on your site (https://...):"),
            QLineEdit::Normal, RememberedUrl(), &accepted)
            .trimmed();
    // A cancelled question or a blank URL ends here and leaves the remembered URL as it was.
    if (!accepted || url.isEmpty())
        return false;
    // Remembered before the check runs, so even a failed check offers the same URL next time.
    RememberedUrl() = url;
    return StartCheck(url, scriptPath, sendTest);
}

bool LiveCheckWindow::StartCheck(const QString& url, const QString& scriptPath, bool sendTest) {
    if (checking_)
        return false;
    // A finished worker must be joined before a new std::thread is assigned: assigning to a
    // joinable std::thread calls std::terminate.
    if (worker_.joinable())
        worker_.join();
    // Set only here on the UI thread and cleared only by ShowResult, so it spans the whole check.
    checking_ = true;
    scriptPath_ = scriptPath;
    sendTestButton->setEnabled(false);
    copyReportButton->setEnabled(false);
    ClearReport();
    headingLabel_->setText(QStringLiteral("Checking %1 ...").arg(url));
    summaryLabel_->clear();
    FitToScreen();
    show();
    raise();
    activateWindow();

    // The settings hold copies of the strings, captured by value, so the worker shares no QString
    // with the window.
    const livecheck::CheckSettings settings{url.toLocal8Bit().toStdString(),
                                            scriptPath.toLocal8Bit().toStdString(), sendTest};
    worker_ = std::thread([this, settings, poster = poster_] {
        const livecheck::CheckResult result = livecheck::RunLiveCheck(
            settings, poster, static_cast<std::int64_t>(std::time(nullptr)));
        // With this as context and a queued connection, the lambda runs later on the thread that
        // owns the window; if the window is gone by then, the call is dropped. The result travels
        // by copy.
        QMetaObject::invokeMethod(
            this, [this, result] { ShowResult(result); }, Qt::QueuedConnection);
    });
    return true;
}

// Takes index 0 until only the stretch is left: three rows plus the stretch give a count of 4, so
// three items go and the stretch stays. Deleting a row's widget deletes its labels with it.
void LiveCheckWindow::ClearReport() {
    while (reportLayout_->count() > 1) {
        QLayoutItem* item = reportLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void LiveCheckWindow::ShowResult(const livecheck::CheckResult& result) {
    checking_ = false;
    sendTestButton->setEnabled(true);
    copyReportButton->setEnabled(true);
    ClearReport();
    const QString url = RememberedUrl();
    // Without a report, one label goes straight into reportBox_ and is named "reportLine", which
    // ReportLines accepts as a direct child.
    if (result.Outcome != livecheck::CheckOutcome::Checked) {
        headingLabel_->setText(QStringLiteral("The live form could not be checked."));
        auto* line = PlainLabel(QString::fromLocal8Bit(result.Message), "reportLine", reportBox_);
        reportLayout_->insertWidget(0, line);
        summaryLabel_->setText(QStringLiteral("Nothing was checked."));
    } else {
        headingLabel_->setText(QStringLiteral("What the script found on its host:"));
        // Counts the insert position, so the lines keep their order and all come before the
        // stretch.
        int at = 0;
        for (const livecheck::ReportLine& l : result.Lines) {
            auto* row = new QWidget(reportBox_);
            row->setObjectName(QStringLiteral("reportRow"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* level = PlainLabel(LevelCaption(l.Of), "reportLevel", row);
            level->setWordWrap(false);
            level->setStyleSheet(LevelStyle(l.Of));
            // At least as wide as "problem" plus one average character, so the level column lines
            // up across rows.
            level->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("problem")) +
                                   fontMetrics().averageCharWidth());
            // Top-aligned so the level stays beside the first line when the text wraps.
            rowLayout->addWidget(level, 0, Qt::AlignTop);
            rowLayout->addWidget(
                PlainLabel(QString::fromLocal8Bit(l.Item + ": " + l.Text), "reportLine", row), 1);
            reportLayout_->insertWidget(at++, row);
        }
        summaryLabel_->setText(result.AnyProblem()
                                   ? QStringLiteral("Something is wrong: see the problems above.")
                                   : QStringLiteral("Nothing is wrong with the live form."));
    }
    FitToScreen();
    // Emitted only after the report and the buttons are shown again.
    emit CheckFinished();
}

void LiveCheckWindow::sendTestButtonClick() {
    // Does nothing while a check runs or before any check has recorded the script's path.
    if (checking_ || scriptPath_.isEmpty())
        return;
    // A mail goes out: the owner says so first.
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Send a test mail"),
        QStringLiteral("The script on your site sends one test mail to the form's address, "
                       "then the check runs again. Send it?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Asks the URL again, offering the remembered one, then checks with the test mail on.
    CheckLiveForm(scriptPath_, true);
}

QString LiveCheckWindow::ReportText() const {
    // Heading, then the report lines, then the summary if any, joined by line feeds with one more
    // at the end: a heading, two lines and a summary give four lines.
    QStringList text{headingLabel_->text()};
    text << ReportLines();
    if (!summaryLabel_->text().isEmpty())
        text << summaryLabel_->text();
    return text.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void LiveCheckWindow::copyReportButtonClick() {
    QGuiApplication::clipboard()->setText(ReportText());
}

QStringList LiveCheckWindow::ReportLines() const {
    QStringList lines;
    // Only direct children of the box: the rows, or the single message label; the stretch is not a
    // widget, and level labels sit inside rows.
    for (const QWidget* row :
         reportBox_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QLabel* level = row->findChild<QLabel*>(QStringLiteral("reportLevel"));
        // In the not-checked case the direct child is itself the line label.
        const QLabel* text = row->objectName() == QLatin1String("reportLine")
                                 ? qobject_cast<const QLabel*>(row)
                                 : row->findChild<QLabel*>(QStringLiteral("reportLine"));
        // A child holding no line label adds nothing.
        if (text == nullptr)
            continue;
        // A row becomes its level caption, a space, then the "Item: Text" line; a message label
        // gives just its text.
        lines << (level != nullptr ? level->text() + QLatin1Char(' ') : QString()) + text->text();
    }
    return lines;
}

// Never larger than the free area of the screen it is on, frame and all:
// the report scrolls instead. Placed over the main window the first time,
// with its title bar on the screen.
void LiveCheckWindow::FitToScreen() {
    // Not yet visible means this is the first placement; winId makes the native window exist
    // before the first show.
    const bool first = !isVisible();
    if (first)
        (void)winId();
    const std::optional<QSize> room = ClientRoom(this);
    if (!room)
        return;
    setMaximumSize(*room);
    // Grows to at least the minimum size hint, then is capped by the room: with 500 × 300 of room,
    // 560 × 360 becomes 500 × 300.
    resize(size().expandedTo(minimumSizeHint()).boundedTo(*room));
    // Later calls only refit, leaving the window where it is.
    if (!first)
        return;
    CentreOverParent(this);
}

} // namespace mailvane
