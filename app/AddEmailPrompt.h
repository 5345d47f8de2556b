// SPDX-License-Identifier: MIT
// The text prompt of the recipient window's "Add email": a line input wide
// enough to show its whole title and prompt.
#pragma once

#include <QString>

class QWidget;

namespace mailvane {

// Asks for one line of text in a modal prompt (object name
// "AddEmailPrompt") titled `title` with the label `prompt`. A cancelled
// prompt gives an empty answer.
QString AskText(QWidget* parent, const QString& title, const QString& prompt);

} // namespace mailvane
