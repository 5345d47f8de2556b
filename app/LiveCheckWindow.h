// SPDX-License-Identifier: MIT
// The report of the check of the live form in a window of its own, and the
// steps of "Check the live form": ask the URL (the last one offered again
// while the program runs), run the check on a worker thread so the windows
// stay responsive, and show what it found.
#pragma once

#include "livecheck/LiveCheck.h"

#include <QDialog>
#include <QString>
#include <thread>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace mailvane {

class LiveCheckWindow : public QDialog {
    Q_OBJECT
public:
    // `poster` makes the request; the platform's unless a test gives one.
    explicit LiveCheckWindow(QWidget* parent = nullptr,
                             livecheck::FormPoster poster = livecheck::PlatformPoster());
    ~LiveCheckWindow() override;

    // "Check the live form" for the owner's copy of the script at
    // `scriptPath`: asks the URL, then starts the check and shows this
    // window. False when the owner cancelled the question.
    bool CheckLiveForm(const QString& scriptPath, bool sendTest = false);

    // Starts the check on a worker thread; the window says it is checking
    // until the report comes. One check at a time: false while one runs.
    bool StartCheck(const QString& url, const QString& scriptPath, bool sendTest);
    bool Checking() const { return worker_.joinable() && checking_; }

    // The URL asked for last, offered again by the next question.
    static QString LastUrl();

    // The report's lines as shown, one text per line.
    QStringList ReportLines() const;
    // The whole report as text: heading, lines and summary, one a line;
    // what "Copy report" puts on the clipboard.
    QString ReportText() const;

    // "Send a test mail": asks first, then checks again with the test mail
    // to the owner. "Copy report": the report, as text, to the clipboard.
    QPushButton* sendTestButton = nullptr;
    QPushButton* copyReportButton = nullptr;

signals:
    void CheckFinished();

private:
    void ShowResult(const livecheck::CheckResult& result);
    void sendTestButtonClick();
    void copyReportButtonClick();
    void ClearReport();
    void FitToScreen();

    livecheck::FormPoster poster_;
    QLabel* headingLabel_ = nullptr;
    QScrollArea* reportScrollArea_ = nullptr;
    QWidget* reportBox_ = nullptr;
    QVBoxLayout* reportLayout_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    // The owner's copy of the script the last check read.
    QString scriptPath_;
    std::thread worker_;
    bool checking_ = false;
};

} // namespace mailvane
