// SPDX-License-Identifier: MIT
// The modal dialog driver used by the window tests.
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace mailvane::test {

namespace {

// A step that leaves its dialog open this long has failed.
constexpr qint64 kStuckAfterMs = 15000;

void CloseDialog(QWidget* widget) {
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else
        widget->close();
}

QString Describe(QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") +
                   widget->windowTitle() + QLatin1Char('"');
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        text += QStringLiteral(": ") + box->text();
    return text;
}

QPushButton* DialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* button = box->button(which))
            return button;
    return nullptr;
}

} // namespace

ModalDriver* ModalDriver::newest_ = nullptr;

ModalDriver::ModalDriver(std::initializer_list<Step> steps) : previous_(newest_), steps_(steps) {
    newest_ = this;
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    timer_.start();
}

ModalDriver::~ModalDriver() {
    if (newest_ == this)
        newest_ = previous_;
}

void ModalDriver::Add(Step step) {
    steps_.push_back(std::move(step));
}

QString ModalDriver::Report() const {
    return QStringLiteral("answered %1, steps left %2, unexpected %3 [%4]%5")
        .arg(answered_)
        .arg(steps_.size())
        .arg(unexpected_)
        .arg(unexpectedDialogs_.join(QStringLiteral("; ")))
        .arg(stuck_ ? QStringLiteral(", a dialog hung") : QString());
}

void ModalDriver::Poll() {
    if (newest_ != this)
        return;
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible())
        return;
    if (dialog == current_) {
        if (openFor_.elapsed() > kStuckAfterMs) {
            stuck_ = true;
            CloseDialog(dialog);
        }
        return;
    }
    current_ = dialog;
    openFor_.restart();
    if (steps_.empty()) {
        ++unexpected_;
        unexpectedDialogs_ << Describe(dialog);
        CloseDialog(dialog);
        return;
    }
    const Step step = steps_.front();
    steps_.pop_front();
    ++answered_;
    step(dialog);
}

ModalDriver::Step ModalDriver::PressOk(MessageBoxSeen* seen) {
    return [seen](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr) {
            CloseDialog(widget);
            return;
        }
        if (seen != nullptr)
            *seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    };
}

namespace {

void RecordPrompt(QInputDialog* prompt, PromptSeen* seen) {
    if (seen == nullptr)
        return;
    const auto* label = prompt->findChild<QLabel*>();
    *seen = {prompt->windowTitle(), prompt->labelText(), prompt->textValue(), prompt->width(),
             label != nullptr ? label->contentsRect().width() : 0};
}

} // namespace

ModalDriver::Step ModalDriver::AnswerPrompt(const QString& typed, PromptSeen* seen) {
    return [typed, seen](QWidget* widget) {
        auto* prompt = qobject_cast<QInputDialog*>(widget);
        auto* field = prompt ? prompt->findChild<QLineEdit*>() : nullptr;
        QPushButton* ok = prompt ? DialogButton(prompt, QDialogButtonBox::Ok) : nullptr;
        if (field == nullptr || ok == nullptr) {
            CloseDialog(widget);
            return;
        }
        RecordPrompt(prompt, seen);
        QTest::keyClicks(field, typed);
        ok->click();
    };
}

ModalDriver::Step ModalDriver::CancelPrompt(PromptSeen* seen) {
    return [seen](QWidget* widget) {
        auto* prompt = qobject_cast<QInputDialog*>(widget);
        QPushButton* cancel = prompt ? DialogButton(prompt, QDialogButtonBox::Cancel) : nullptr;
        if (cancel == nullptr) {
            CloseDialog(widget);
            return;
        }
        RecordPrompt(prompt, seen);
        // Something typed before cancelling must not count either.
        if (auto* field = prompt->findChild<QLineEdit*>())
            QTest::keyClicks(field, QStringLiteral("typed then cancelled"));
        cancel->click();
    };
}

namespace {

QLineEdit* FileNameField(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void RecordSaveDialog(QFileDialog* dialog, SaveDialogSeen* seen) {
    if (seen == nullptr)
        return;
    seen->Mode = dialog->acceptMode();
    seen->NameFilters = dialog->nameFilters();
    seen->DefaultSuffix = dialog->defaultSuffix();
    seen->ConfirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    seen->Directory = dialog->directory().absolutePath();
    QLineEdit* field = FileNameField(dialog);
    seen->OfferedName = field ? field->text() : QString();
}

} // namespace

ModalDriver::Step ModalDriver::SaveAs(const QString& path, SaveDialogSeen* seen) {
    return [path, seen](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QLineEdit* field = dialog ? FileNameField(dialog) : nullptr;
        if (field == nullptr) {
            CloseDialog(widget);
            return;
        }
        RecordSaveDialog(dialog, seen);
        // As typing a name does: the file the dialog offered (the one saved
        // last) is no longer chosen in its list, which would win over the
        // typed name (the dialog drops the choice on typing only when its
        // field has the focus, which an offscreen dialog need not give it).
        if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView")))
            list->clearSelection();
        field->setText(path);
        // What the Save button does (QFileDialog::accept is protected; the
        // call dispatches to it through QDialog's public slot).
        static_cast<QDialog*>(dialog)->accept();
    };
}

ModalDriver::Step ModalDriver::CancelSave(SaveDialogSeen* seen) {
    return [seen](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr)
            RecordSaveDialog(dialog, seen);
        CloseDialog(widget);
    };
}

} // namespace mailvane::test
