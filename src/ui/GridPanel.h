#pragma once

#include <QFrame>
#include <QRect>
#include <QSize>

namespace tavrinel {

// Where a control of `controlSize` sits in cell (column, row) of a panel of
// `panelSize` split into equal columns and rows inside a border of `border`
// pixels: cells are whole pixels (the share rounded down, the pixels left over
// going to the last column and row); the control is centred in its cell and
// narrowed to the cell where the cell is smaller.
QRect GridCellControlRect(QSize panelSize, int border, int columns, int rows, int column, int row,
                          QSize controlSize);

// A panel that lays out its child controls in a grid of equal cells. Each child
// names its cell with the dynamic properties "column" and "row"; its own size
// comes from the form and is kept where the cell allows.
//
// While the panel is disabled its children take no input but keep their look:
// a disabled grid is not drawn greyed.
class TGridPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount)

public:
    explicit TGridPanel(QWidget* parent = nullptr);

    int columnCount() const { return columns_; }
    void setColumnCount(int columns);
    int rowCount() const { return rows_; }
    void setRowCount(int rows);

    void LayoutCells();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    static void KeepLookingEnabled(QObject* child);

    int columns_ = 1;
    int rows_ = 1;
};

} // namespace tavrinel
