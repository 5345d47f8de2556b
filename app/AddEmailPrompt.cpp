// SPDX-License-Identifier: MIT
// The wide text prompt of "Add email".
#include "app/AddEmailPrompt.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <algorithm>

namespace mailvane {

// QInputDialog::getText opens at its own small width, which cuts the title
// bar's text ("Adding new email 1/2" and the program's name after it) so
// that the two steps can't be told apart; this one is wide enough for the
// whole title and prompt.
QString AskText(QWidget* parent, const QString& title, const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AddEmailPrompt"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    // The title bar shows "title — program" in a bold font, between the
    // window's icon and its buttons: leave room for about four buttons.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QString shown =
        QGuiApplication::applicationDisplayName().isEmpty()
            ? title
            : title + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    const int titleWidth = titleMetrics.horizontalAdvance(shown) + 4 * titleMetrics.height() * 2;
    const int promptWidth = dialog.fontMetrics().horizontalAdvance(prompt) * 2;
    const QSize hint = dialog.sizeHint();
    dialog.resize(std::max({hint.width(), titleWidth, promptWidth}), hint.height());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

} // namespace mailvane
