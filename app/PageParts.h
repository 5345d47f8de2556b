// SPDX-License-Identifier: MIT
// Helpers the pages and settings windows are built with: a widget given its
// object name, captions in navy, a bold font, a row of widgets after an
// indent, and a page with a bevel filling it under its content.
#pragma once

#include <QColor>
#include <QString>
#include <initializer_list>

class QAbstractScrollArea;
class QFont;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace mailvane {

class DesignScale;

// The colour of the windows' captions and choices.
inline const QColor kNavy{0x00, 0x00, 0x80};

// `widget`, carrying `name` as its objectName (tests and the accessibility
// tree find controls by it).
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void SetTextColor(QWidget* widget, const QColor& color);

// Names the viewport and the scroll bars of `area` after it.
void NameScrollParts(QAbstractScrollArea* area);

QFont BoldFont(const QFont& base, int points);

// Adds to `column` a row of widgets after a fixed indent, `gap` apart, the
// rest of the row left empty.
void AddRow(QVBoxLayout* column, int indent, int gap, std::initializer_list<QWidget*> widgets);

// The page's layout: `bevel` filling the page with the content laid over it.
QVBoxLayout* BevelledPage(QWidget* page, QFrame* bevel, int inset, int spacing);

// The column inside a group box, with the groups' margins and `spacing`
// (drawn pixels) between its rows.
QVBoxLayout* GroupColumn(QGroupBox* box, const DesignScale& d, int spacing = 4);

// A navy caption named `name`.
QLabel* CaptionLabel(const char* text, QWidget* parent, const char* name);

// A help line of the drawn width 321, word-wrapped where it needs more.
QLabel* HelpLabel(const char* text, const DesignScale& d, QWidget* parent, const char* name);

// A field named `name` after its caption, which also takes the keyboard
// to it (its mnemonic) and names it to screen readers.
QLineEdit* CaptionedField(QWidget* parent, const char* name, QLabel* caption);

// A row of a grid for a short number: its caption, the field and a help
// line beside it, each made by AddNumberRows and named by `Names`.
struct NumberRow {
    QLabel*& Caption;
    QLineEdit*& Field;
    QLabel*& Help;
    const char* CaptionText;
    const char* HelpText;
    const char* Names[3];
};

// Makes `rows` in `parent` and lays them out in `grid` from its row
// `first` on; returns the row after them.
int AddNumberRows(QGridLayout* grid, int first, std::initializer_list<NumberRow> rows,
                  QWidget* parent, const DesignScale& d);

} // namespace mailvane
