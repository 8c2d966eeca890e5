#include "cadeditor/panels/LayersPanel.h"

#include <QHeaderView>
#include <QPainter>
#include <QUndoStack>

#include "cadeditor/document/DocumentCommands.h"

namespace cad {

namespace {

QIcon swatch(const Layer& layer) {
    QPixmap pixmap(12, 12);
    pixmap.fill(layer.color.hasTrueColor ? QColor(QRgb(layer.color.rgb))
                                         : QColor(aciToRgb(layer.color.index)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

}  // namespace

LayersPanel::LayersPanel(Document& document, QUndoStack& undoStack, QWidget* parent)
    : QTreeWidget(parent), m_document(document), m_undoStack(undoStack) {
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("켜기"), QStringLiteral("이름"), QStringLiteral("상태")});
    setRootIsDecorated(false);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(&m_document, &Document::layersChanged, this, &LayersPanel::refresh);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 0)
            return;
        const int layer = item->data(0, Qt::UserRole).toInt();
        const bool on = item->checkState(0) == Qt::Checked;
        if (m_document.layer(layer).on != on)
            m_undoStack.push(new LayerVisibilityCommand(m_document, layer, on));
    });
    refresh();
}

void LayersPanel::refresh() {
    m_filling = true;
    clear();
    const auto& layers = m_document.layers();
    for (size_t i = 0; i < layers.size(); ++i) {
        auto* item = new QTreeWidgetItem(this);
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layers[i].on ? Qt::Checked : Qt::Unchecked);
        item->setIcon(1, swatch(layers[i]));
        item->setText(1, layers[i].name);
        QStringList state;
        if (layers[i].frozen)
            state << QStringLiteral("동결");
        if (layers[i].locked)
            state << QStringLiteral("잠금");
        item->setText(2, state.join(QStringLiteral(", ")));
    }
    m_filling = false;
}

}  // namespace cad
