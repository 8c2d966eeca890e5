#include "cadeditor/panels/TableDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cad {

namespace {

QDoubleSpinBox* lengthBox(const char* name, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0.001, 1e6);
    box->setDecimals(3);
    box->setValue(value);
    return box;
}

}  // namespace

TableDialog::TableDialog(QWidget* parent)
    : QDialog(parent),
      m_rows(new QSpinBox(this)),
      m_columns(new QSpinBox(this)),
      m_cellWidth(lengthBox("cellWidth", 25.0, this)),
      m_rowHeight(lengthBox("rowHeight", 8.0, this)),
      m_textHeight(lengthBox("textHeight", 2.5, this)),
      m_cells(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("표 삽입"));
    setObjectName(QStringLiteral("TableDialog"));
    m_rows->setObjectName(QStringLiteral("rows"));
    m_columns->setObjectName(QStringLiteral("columns"));
    m_cells->setObjectName(QStringLiteral("cells"));
    m_rows->setRange(1, 200);
    m_columns->setRange(1, 50);
    m_rows->setValue(3);
    m_columns->setValue(3);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("행 수"), m_rows);
    form->addRow(QStringLiteral("열 수"), m_columns);
    form->addRow(QStringLiteral("열 너비"), m_cellWidth);
    form->addRow(QStringLiteral("행 높이"), m_rowHeight);
    form->addRow(QStringLiteral("문자 높이"), m_textHeight);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("칸의 문자:"), this));
    layout->addWidget(m_cells, 1);
    layout->addWidget(buttons);
    connect(m_rows, &QSpinBox::valueChanged, this, &TableDialog::resizeGrid);
    connect(m_columns, &QSpinBox::valueChanged, this, &TableDialog::resizeGrid);
    resizeGrid();
    resize(480, 420);
}

void TableDialog::resizeGrid() {
    m_cells->setRowCount(m_rows->value());
    m_cells->setColumnCount(m_columns->value());
}

int TableDialog::rows() const {
    return m_rows->value();
}
int TableDialog::columns() const {
    return m_columns->value();
}
double TableDialog::cellWidth() const {
    return m_cellWidth->value();
}
double TableDialog::rowHeight() const {
    return m_rowHeight->value();
}
double TableDialog::textHeight() const {
    return m_textHeight->value();
}

QString TableDialog::cell(int row, int column) const {
    const QTableWidgetItem* item = m_cells->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace cad
