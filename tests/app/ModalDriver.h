// SPDX-License-Identifier: MIT
// Answers the modal dialogs that the windows open (message boxes, input
// prompts, the save dialog), one planned step per dialog in the order they
// appear, so tests run the real dialogs without any hook in the windows.
#pragma once

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace mailvane::test {

// What a step saw of the dialog it answered.
struct MessageBoxSeen {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

struct PromptSeen {
    QString Title;
    QString Label;
    QString InitialText;
    int Width = 0;      // of the dialog as it opened
    int LabelWidth = 0; // of the prompt's label
};

struct SaveDialogSeen {
    QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
    QStringList NameFilters;
    QString DefaultSuffix;
    bool ConfirmsOverwrite = true;
    QString Directory;
    QString OfferedName; // the name in the file-name field when it opened
};

// Polls QApplication::activeModalWidget() from a timer, which keeps firing
// inside a dialog's own event loop. Drivers nest: only the one made last
// (and still alive) answers, so a test can plan its next build with a new
// driver while an earlier one is still in scope. A dialog that appears when no step is
// left is rejected and counted; a dialog that is still open long after its
// step ran is closed so a broken step fails the test instead of hanging it.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget* dialog)>;

    explicit ModalDriver(std::initializer_list<Step> steps = {});
    ~ModalDriver() override;
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    void Add(Step step);
    int Answered() const { return answered_; }
    int Unexpected() const { return unexpected_; }
    const QStringList& UnexpectedDialogs() const { return unexpectedDialogs_; }
    bool Stuck() const { return stuck_; }
    // Every planned step ran, nothing unexpected appeared, nothing hung.
    bool Done() const { return steps_.empty() && unexpected_ == 0 && !stuck_; }
    QString Report() const;

    // Steps.
    static Step PressOk(MessageBoxSeen* seen = nullptr);
    static Step AnswerPrompt(const QString& typed, PromptSeen* seen = nullptr);
    static Step CancelPrompt(PromptSeen* seen = nullptr);
    // Types `path` into the file-name field and accepts.
    static Step SaveAs(const QString& path, SaveDialogSeen* seen = nullptr);
    static Step CancelSave(SaveDialogSeen* seen = nullptr);

private:
    void Poll();

    static ModalDriver* newest_;
    ModalDriver* previous_ = nullptr;
    QTimer timer_;
    std::deque<Step> steps_;
    QPointer<QWidget> current_;
    QElapsedTimer openFor_;
    int answered_ = 0;
    int unexpected_ = 0;
    QStringList unexpectedDialogs_;
    bool stuck_ = false;
};

} // namespace mailvane::test
