/*
 * Lays out the panel's child widgets in a grid. LayoutCells runs after every resize and after each
 * change of the column or row count. It reads each child's "column" and "row" properties, clamps
 * them into range, and places the child with GridCellControlRect, using a size remembered at the
 * child's first layout. Separately, when the panel's enabled state or palette changes, and as each
 * child is polished, each child's active colours are copied into its disabled colour group.
 */
#include "GridPanel.h"

#include <QChildEvent>
#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace tavrinel {

namespace {

// Holds the child's size from its first layout. Nothing in this file updates it later, so any
// later resize of the child by other code is undone at the next layout.
const char* const DesignSizeProperty = "_gridDesignSize";

struct Span {
    int start;
    int length;
};

// Span `index` of `count` equal shares of `total`, the remainder to the last.
Span ShareOf(int total, int count, int index) {
    // For total 10 and count 3 the share is 3, so index 0 starts at 0 and index 1 at 3, each with
    // length 3. Index 2 starts at 6 and takes 10 − 6 = 4. count must be at least 1, which the
    // panel's setters ensure.
    const int share = total / count;
    const int length = index == count - 1 ? total - share * (count - 1) : share;
    return {share * index, length};
}

// Narrows `length` in place to fit the cell and returns the start that centres it. An odd leftover
// pixel goes after the control: a cell of 7 starting at 0 with length 4 gives start 1.
int CentredStart(Span cell, int& length) {
    length = std::min(length, cell.length);
    return cell.start + (cell.length - length) / 2;
}

} // namespace

QRect GridCellControlRect(QSize panelSize, int border, int columns, int rows, int column, int row,
                          QSize controlSize) {
    // A border wider than half the panel gives an inner size of 0 rather than a negative one.
    // Every cell then has length 0, and the control is narrowed to 0.
    const int innerWidth = std::max(0, panelSize.width() - 2 * border);
    const int innerHeight = std::max(0, panelSize.height() - 2 * border);
    int width = controlSize.width();
    int height = controlSize.height();
    const int left = border + CentredStart(ShareOf(innerWidth, columns, column), width);
    const int top = border + CentredStart(ShareOf(innerHeight, rows, row), height);
    return {left, top, width, height};
}

TGridPanel::TGridPanel(QWidget* parent) : QFrame(parent) {}

void TGridPanel::setColumnCount(int columns) {
    columns_ = std::max(1, columns);
    LayoutCells();
}

void TGridPanel::setRowCount(int rows) {
    rows_ = std::max(1, rows);
    LayoutCells();
}

void TGridPanel::LayoutCells() {
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Non-widget children and children without a "column" property keep their position. A
        // missing "row" reads as 0.
        if (!child || !child->property("column").isValid())
            continue;
        // The size the form gave the control, remembered before the first
        // narrowing so that it comes back when the cell widens again.
        QVariant designSize = child->property(DesignSizeProperty);
        if (!designSize.isValid()) {
            designSize = child->size();
            child->setProperty(DesignSizeProperty, designSize);
        }
        // An out-of-range cell number lands in the nearest edge cell, so lowering the column count
        // stacks the extra children in the last column.
        const int column = std::clamp(child->property("column").toInt(), 0, columns_ - 1);
        const int row = std::clamp(child->property("row").toInt(), 0, rows_ - 1);
        child->setGeometry(GridCellControlRect(size(), lineWidth(), columns_, rows_, column, row,
                                               designSize.toSize()));
    }
}

void TGridPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    LayoutCells();
}

void TGridPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A palette change on the panel is passed on to the children and can bring back greyed
    // disabled colours, so the copy is done again.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        for (QObject* child : children())
            KeepLookingEnabled(child);
    }
}

void TGridPanel::childEvent(QChildEvent* event) {
    QFrame::childEvent(event);
    // ChildPolished arrives after the style has polished the child, so polishing does not
    // overwrite the copy made here.
    if (event->type() == QEvent::ChildPolished)
        KeepLookingEnabled(event->child());
}

void TGridPanel::KeepLookingEnabled(QObject* object) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child)
        return;
    QPalette palette = child->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = static_cast<QPalette::ColorRole>(role);
        palette.setBrush(QPalette::Disabled, colorRole, palette.brush(QPalette::Active, colorRole));
    }
    // Comparing first avoids a setPalette call, and the palette-change event it causes, when
    // nothing differs.
    if (palette != child->palette())
        child->setPalette(palette);
}

} // namespace tavrinel
