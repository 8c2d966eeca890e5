#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;
class QTableWidget;

namespace cad {

// Rows and columns of a table to draw, the size of its cells and the text in each.
class TableDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableDialog(QWidget* parent = nullptr);

    int rows() const;
    int columns() const;
    double cellWidth() const;
    double rowHeight() const;
    double textHeight() const;
    QString cell(int row, int column) const;

private:
    void resizeGrid();

    QSpinBox* m_rows;
    QSpinBox* m_columns;
    QDoubleSpinBox* m_cellWidth;
    QDoubleSpinBox* m_rowHeight;
    QDoubleSpinBox* m_textHeight;
    QTableWidget* m_cells;
};

}  // namespace cad
