#include "cadeditor/panels/ExplorerPanel.h"

#include <array>
#include <map>

#include <QFileInfo>
#include <QTimer>

#include "cadeditor/document/Document.h"
#include "cadeditor/document/EntityName.h"
#include "cadeditor/view/CadView.h"

namespace cad {

ExplorerPanel::ExplorerPanel(Document& document, CadView& view, QWidget* parent)
    : QTreeWidget(parent), m_document(document), m_view(view) {
    setHeaderHidden(true);
    connect(&m_document, &Document::contentsReplaced, this, &ExplorerPanel::scheduleRefresh);
    connect(&m_document, &Document::layersChanged, this, &ExplorerPanel::scheduleRefresh);
    connect(&m_document, &Document::entitiesAdded, this, &ExplorerPanel::scheduleRefresh);
    connect(&m_document, &Document::entitiesAboutToBeRemoved, this,
            &ExplorerPanel::scheduleRefresh);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QVariant space = item->data(0, Qt::UserRole);
        if (space.isValid())
            m_view.setSpace(space.toInt());
    });
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit itemActivated(item, 0); });
    refresh();
}

void ExplorerPanel::scheduleRefresh() {
    m_stale = true;
    if (m_queued || !isVisible())
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        if (m_stale && isVisible())
            refresh();
    });
}

void ExplorerPanel::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    if (m_stale)
        refresh();
}

void ExplorerPanel::refresh() {
    m_stale = false;
    // What the member unfolded, by its place under the drawing's name.
    std::vector<bool> unfolded;
    if (const QTreeWidgetItem* old = topLevelItem(0))
        for (int i = 0; i < old->childCount(); ++i)
            unfolded.push_back(old->child(i)->isExpanded());
    clear();
    const QString file = m_document.fileName();
    auto* root = new QTreeWidgetItem(
        this, {file.isEmpty() ? QStringLiteral("새 도면") : QFileInfo(file).fileName()});
    auto* spaces = new QTreeWidgetItem(root, {QStringLiteral("공간")});
    auto* model = new QTreeWidgetItem(spaces, {QStringLiteral("모델")});
    model->setData(0, Qt::UserRole, -1);
    for (size_t i = 0; i < m_document.layouts().size(); ++i) {
        auto* item = new QTreeWidgetItem(spaces, {m_document.layouts()[i].name});
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    auto* layers =
        new QTreeWidgetItem(root, {QStringLiteral("레이어 (%1)").arg(m_document.layers().size())});
    for (const Layer& layer : m_document.layers())
        new QTreeWidgetItem(layers, {layer.name});
    int named = 0;
    auto* blocks = new QTreeWidgetItem(root, {QString()});
    for (const auto& block : m_document.blocks())
        if (!block->name.startsWith(QLatin1Char('*'))) {
            new QTreeWidgetItem(blocks, {block->name});
            ++named;
        }
    blocks->setText(0, QStringLiteral("블록 (%1)").arg(named));
    // Counted by kind first, a drawing may hold millions; the few kinds whose entities have
    // names of their own (rays, kinds kept without drawing them) by name.
    std::array<size_t, static_cast<size_t>(EntityType::Other) + 1> byKind{};
    std::map<QString, size_t> counts;
    for (const auto& e : m_document.modelSpace()) {
        if (e->type() == EntityType::XLine || e->type() == EntityType::Other)
            ++counts[entityName(*e)];
        else
            ++byKind[static_cast<size_t>(e->type())];
    }
    for (size_t kind = 0; kind < byKind.size(); ++kind)
        if (byKind[kind] > 0)
            counts[QString::fromLatin1(entityTypeName(static_cast<EntityType>(kind)))] +=
                byKind[kind];
    auto* entities = new QTreeWidgetItem(
        root, {QStringLiteral("개체 (%1)").arg(m_document.modelSpace().size())});
    for (const auto& [type, count] : counts)
        new QTreeWidgetItem(entities, {QStringLiteral("%1: %2").arg(type).arg(count)});
    root->setExpanded(true);
    spaces->setExpanded(true);
    for (int i = 0; i < root->childCount() && i < int(unfolded.size()); ++i)
        root->child(i)->setExpanded(unfolded[size_t(i)]);
}

}  // namespace cad
