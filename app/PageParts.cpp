// SPDX-License-Identifier: MIT
// The page-building helpers of PageParts.h.
#include "app/PageParts.h"

#include "app/WindowParts.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>

namespace mailvane {

// Helpers that build parts of Qt windows: they name a scroll area's parts after the area, set a
// widget's text colour, make named captions, fields and help labels, and lay widgets out in rows,
// grids and bevelled pages. BevelledPage puts the bevel and the returned content layout in the
// same grid cell, so the bevel sits under whatever is later added to that layout. AddNumberRows
// builds each NumberRow's three widgets with CaptionLabel and CaptionedField, stores them through
// the row's references and places them in grid columns 0, 1 and 2.
void NameScrollParts(QAbstractScrollArea* area) {
    const QString name = area->objectName();
    area->viewport()->setObjectName(name + QStringLiteral("Viewport"));
    area->horizontalScrollBar()->setObjectName(name + QStringLiteral("HorizontalBar"));
    area->verticalScrollBar()->setObjectName(name + QStringLiteral("VerticalBar"));
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Three roles, so labels, button captions and editable text all take the colour.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QFont BoldFont(const QFont& base, int points) {
    QFont font(base);
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

void AddRow(QVBoxLayout* column, int indent, int gap, std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(indent);
    for (QWidget* widget : widgets) {
        // A gap goes before each widget but the first, found by comparing pointers; three widgets
        // get two gaps.
        if (widget != *widgets.begin())
            row->addSpacing(gap);
        row->addWidget(widget);
    }
    // The stretch takes the row's spare width, so the widgets keep their own widths, packed after
    // the indent.
    row->addStretch(1);
    column->addLayout(row);
}

QVBoxLayout* BevelledPage(QWidget* page, QFrame* bevel, int inset, int spacing) {
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(bevel, 0, 0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(inset, inset, inset, inset);
    content->setSpacing(spacing);
    grid->addLayout(content, 0, 0);
    return content;
}

QLabel* CaptionLabel(const char* text, QWidget* parent, const char* name) {
    QLabel* label = Named(new QLabel(QString::fromLatin1(text), parent), name);
    SetTextColor(label, kNavy);
    return label;
}

QLabel* HelpLabel(const char* text, const DesignScale& d, QWidget* parent, const char* name) {
    return Named(new WrappedLabel(QString::fromLatin1(text), d(321), parent), name);
}

QVBoxLayout* GroupColumn(QGroupBox* box, const DesignScale& d, int spacing) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(d(8), d(6), d(8), d(8));
    column->setSpacing(d(spacing));
    return column;
}

QLineEdit* CaptionedField(QWidget* parent, const char* name, QLabel* caption) {
    QLineEdit* edit = Named(new QLineEdit(parent), name);
    edit->setAccessibleName(WithoutMnemonic(caption->text()));
    // The buddy lets the caption's mnemonic move the focus to this field.
    caption->setBuddy(edit);
    return edit;
}

int AddNumberRows(QGridLayout* grid, int first, std::initializer_list<NumberRow> rows,
                  QWidget* parent, const DesignScale& d) {
    int row = first;
    for (const NumberRow& r : rows) {
        // The members are references, so assigning through the const `r` still sets the caller's
        // pointers.
        r.Caption = CaptionLabel(r.CaptionText, parent, r.Names[0]);
        r.Field = CaptionedField(parent, r.Names[1], r.Caption);
        r.Field->setFixedWidth(d(60));
        r.Help = Named(new QLabel(QString::fromLatin1(r.HelpText), parent), r.Names[2]);
        grid->addWidget(r.Caption, row, 0);
        grid->addWidget(r.Field, row, 1);
        grid->addWidget(r.Help, row, 2);
        ++row;
    }
    // The row after the last one made: with `first` 2 and three rows, 5.
    return row;
}

} // namespace mailvane
