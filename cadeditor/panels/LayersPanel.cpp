#include "cadeditor/panels/LayersPanel.h"

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include "cadeditor/document/DocumentCommands.h"

namespace cad {

namespace {

QColor shown(const EntityColor& color) {
    return color.hasTrueColor ? QColor(QRgb(color.rgb)) : QColor(aciToRgb(color.index));
}

QIcon swatch(const QColor& color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

// The palette's first colours by name, as CAD programs offer them.
const std::pair<int, const char*> kColors[] = {{1, "빨강"}, {2, "노랑"}, {3, "초록"},
                                               {4, "하늘"}, {5, "파랑"}, {6, "자홍"},
                                               {7, "흰색"}, {8, "회색"}, {9, "밝은 회색"}};

}  // namespace

LayersPanel::LayersPanel(Document& document, QUndoStack& undoStack, QWidget* parent)
    : QWidget(parent), m_document(document), m_undoStack(undoStack), m_tree(new QTreeWidget(this)) {
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    bar->addAction(QStringLiteral("새 레이어"), this, [this] {
        const int layer = addLayer();
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == layer)
                m_tree->editItem(m_tree->topLevelItem(i), Name);
    });
    bar->addAction(QStringLiteral("현재로"), this, [this] {
        if (selectedLayer() >= 0)
            makeCurrent(selectedLayer());
    });
    m_tree->setColumnCount(5);
    m_tree->setHeaderLabels({QStringLiteral("현재"), QStringLiteral("켜기"), QStringLiteral("이름"),
                             QStringLiteral("색"), QStringLiteral("상태")});
    m_tree->setRootIsDecorated(false);
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(24);
    header->setSectionResizeMode(Current, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(On, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Name, QHeaderView::Stretch);
    header->setSectionResizeMode(Color, QHeaderView::Fixed);
    header->setSectionResizeMode(State, QHeaderView::ResizeToContents);
    header->resizeSection(Color, 96);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_tree, 1);

    // Later, not at once: a change may come from one of the rows the refresh replaces.
    connect(&m_document, &Document::layersChanged, this, &LayersPanel::refresh,
            Qt::QueuedConnection);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling)
            return;
        const int layer = item->data(0, Qt::UserRole).toInt();
        if (column == On)
            setLayerOn(layer, item->checkState(On) == Qt::Checked);
        else if (column == Name && !renameLayer(layer, item->text(Name).trimmed()))
            refresh();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) {
                if (column != Name)
                    makeCurrent(item->data(0, Qt::UserRole).toInt());
            });
    refresh();
}

int LayersPanel::selectedLayer() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int LayersPanel::addLayer() {
    QString name;
    for (int n = 1; name.isEmpty() || m_document.layerIndex(name) >= 0; ++n)
        name = QStringLiteral("레이어%1").arg(n);
    Layer layer;
    layer.name = name;
    m_undoStack.push(new AddLayerCommand(m_document, layer));
    return m_document.layerIndex(name);
}

bool LayersPanel::renameLayer(int index, const QString& name) {
    const Layer& layer = m_document.layer(index);
    if (name == layer.name)
        return true;
    QString why;
    if (layer.name == QLatin1String("0"))
        why = QStringLiteral("레이어 0의 이름은 바꿀 수 없습니다");
    else if (name.isEmpty())
        why = QStringLiteral("레이어 이름이 비어 있습니다");
    else if (name.contains(QRegularExpression(QStringLiteral("[<>/\\\\\":;?*|,=`]"))))
        why = QStringLiteral("레이어 이름에 쓸 수 없는 글자가 있습니다: %1").arg(name);
    else if (const int other = m_document.layerIndex(name); other >= 0 && other != index)
        why = QStringLiteral("'%1' 레이어가 이미 있습니다").arg(name);
    if (!why.isEmpty()) {
        emit refused(why);
        return false;
    }
    Layer renamed = layer;
    renamed.name = name;
    m_undoStack.push(new ChangeLayerCommand(
        m_document, index, renamed, QStringLiteral("레이어 이름 %1 → %2").arg(layer.name, name)));
    return true;
}

void LayersPanel::setLayerColor(int index, int colorIndex) {
    Layer changed = m_document.layer(index);
    if (!changed.color.hasTrueColor && changed.color.index == colorIndex)
        return;
    changed.color = EntityColor{static_cast<int16_t>(colorIndex), false, 0};
    m_undoStack.push(new ChangeLayerCommand(m_document, index, changed,
                                            QStringLiteral("레이어 %1 색").arg(changed.name)));
}

void LayersPanel::setLayerOn(int index, bool on) {
    if (m_document.layer(index).on != on)
        m_undoStack.push(new LayerVisibilityCommand(m_document, index, on));
}

void LayersPanel::makeCurrent(int index) {
    if (index != m_document.currentLayer())
        m_undoStack.push(new CurrentLayerCommand(m_document, index));
}

void LayersPanel::refresh() {
    m_filling = true;
    m_tree->clear();
    const auto& layers = m_document.layers();
    bool anyState = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* item = new QTreeWidgetItem(m_tree);
        item->setData(0, Qt::UserRole, index);
        item->setFlags(
            item->flags() | Qt::ItemIsUserCheckable |
            (layers[i].name == QLatin1String("0") ? Qt::NoItemFlags : Qt::ItemIsEditable));
        item->setText(Current,
                      index == m_document.currentLayer() ? QStringLiteral("✔") : QString());
        item->setCheckState(On, layers[i].on ? Qt::Checked : Qt::Unchecked);
        item->setText(Name, layers[i].name);
        QStringList state;
        if (layers[i].frozen)
            state << QStringLiteral("동결");
        if (layers[i].locked)
            state << QStringLiteral("잠금");
        item->setText(State, state.join(QStringLiteral(", ")));
        anyState = anyState || !state.isEmpty();
        auto* colors = new QComboBox(m_tree);
        colors->setObjectName(QStringLiteral("color"));
        for (const auto& [aci, name] : kColors)
            colors->addItem(swatch(QColor(aciToRgb(aci))), QString::fromUtf8(name), aci);
        const int current = colors->findData(static_cast<int>(layers[i].color.index));
        if (current < 0 || layers[i].color.hasTrueColor)
            colors->insertItem(0, swatch(shown(layers[i].color)),
                               QStringLiteral("%1").arg(layers[i].color.index), -1);
        colors->setCurrentIndex(current < 0 || layers[i].color.hasTrueColor ? 0 : current);
        connect(colors, &QComboBox::activated, this, [this, colors, index](int row) {
            const int aci = colors->itemData(row).toInt();
            if (aci > 0)
                setLayerColor(index, aci);
        });
        m_tree->setItemWidget(item, Color, colors);
    }
    m_tree->setColumnHidden(State, !anyState);
    m_filling = false;
    fitWidth();
}

void LayersPanel::fitWidth() {
    // Wide enough that the names show whole (up to a point) beside the fixed columns.
    const QHeaderView* header = m_tree->header();
    const QFontMetrics metrics(m_tree->font());
    int names = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        names = std::max(names, metrics.horizontalAdvance(m_tree->topLevelItem(i)->text(Name)));
    int width = 2 * m_tree->frameWidth() + m_tree->verticalScrollBar()->sizeHint().width() + 4;
    for (int column = 0; column < m_tree->columnCount(); ++column) {
        if (m_tree->isColumnHidden(column))
            continue;
        if (column == Color)
            width += header->sectionSize(Color);
        else if (column == Name)
            width += std::clamp(std::max(names, header->sectionSizeHint(Name)) + 16, 80, 200);
        else
            width += header->sectionSizeHint(column);
    }
    setMinimumWidth(std::max(kNarrowest, width));
}

}  // namespace cad
