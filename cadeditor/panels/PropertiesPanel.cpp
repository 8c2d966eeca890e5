#include "cadeditor/panels/PropertiesPanel.h"

#include <map>

#include <QHeaderView>
#include <QTimer>

#include "cadeditor/document/Document.h"
#include "cadeditor/document/EntityName.h"
#include "cadeditor/tools/Selection.h"

namespace cad {

namespace {

QString number(double v) {
    return QString::number(v, 'f', 4);
}
QString point(Point2 p) {
    return QStringLiteral("%1, %2").arg(number(p.x), number(p.y));
}

QString colorText(const EntityColor& c) {
    if (c.hasTrueColor)
        return QStringLiteral("RGB %1,%2,%3")
            .arg(c.rgb >> 16 & 0xFF)
            .arg(c.rgb >> 8 & 0xFF)
            .arg(c.rgb & 0xFF);
    if (c.isByLayer())
        return QStringLiteral("도면층별 (BYLAYER)");
    if (c.isByBlock())
        return QStringLiteral("블록별 (BYBLOCK)");
    return QString::number(c.index);
}

}  // namespace

PropertiesPanel::PropertiesPanel(Document& document, Selection& selection, QWidget* parent)
    : QTreeWidget(parent), m_document(document), m_selection(selection) {
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("특성"), QStringLiteral("값")});
    setRootIsDecorated(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(&m_selection, &Selection::changed, this, &PropertiesPanel::refresh);
    connect(&m_document, &Document::contentsReplaced, this, &PropertiesPanel::refresh);
    // A change of what is selected (its layer renamed, a step undone): shown once it is done.
    connect(&m_document, &Document::layersChanged, this, &PropertiesPanel::scheduleRefresh);
    connect(&m_document, &Document::entitiesAdded, this, &PropertiesPanel::scheduleRefresh);
    connect(&m_document, &Document::entitiesAboutToBeRemoved, this,
            &PropertiesPanel::scheduleRefresh);
    refresh();
}

void PropertiesPanel::scheduleRefresh() {
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        refresh();
    });
}

void PropertiesPanel::refresh() {
    clear();
    auto row = [this](const QString& name, const QString& value) {
        new QTreeWidgetItem(this, {name, value});
    };
    const std::vector<uint32_t> ids = m_selection.sortedIds();
    row(QStringLiteral("선택"), QStringLiteral("%1개").arg(ids.size()));
    if (ids.empty())
        return;
    std::map<QString, int> kinds;
    for (uint32_t id : ids)
        if (const Entity* e = m_document.findEntity(id))
            ++kinds[entityName(*e)];
    for (const auto& [kind, count] : kinds)
        row(kind, QString::number(count));
    if (ids.size() != 1)
        return;
    const Entity* e = m_document.findEntity(ids.front());
    if (!e)
        return;
    row(QStringLiteral("레이어"), m_document.layers()[e->layer].name);
    row(QStringLiteral("색"), colorText(e->color));
    row(QStringLiteral("선 굵기"), e->lineweight >= 0
                                       ? QStringLiteral("%1 mm").arg(e->lineweight / 100.0)
                                       : QStringLiteral("기본"));
    if (auto* l = entityCast<LineEntity>(e)) {
        row(QStringLiteral("시작점"), point(l->start));
        row(QStringLiteral("끝점"), point(l->end));
        row(QStringLiteral("길이"), number(distance(l->start, l->end)));
    } else if (auto* c = entityCast<CircleEntity>(e)) {
        row(QStringLiteral("중심"), point(c->center));
        row(QStringLiteral("반지름"), number(c->radius));
    } else if (auto* a = entityCast<ArcEntity>(e)) {
        row(QStringLiteral("중심"), point(a->center));
        row(QStringLiteral("반지름"), number(a->radius));
        row(QStringLiteral("시작 각도"), number(a->startAngle));
        row(QStringLiteral("끝 각도"), number(a->endAngle));
    } else if (auto* t = entityCast<TextEntity>(e)) {
        row(QStringLiteral("내용"), t->text);
        row(QStringLiteral("높이"), number(t->height));
        row(QStringLiteral("위치"), point(t->position));
    } else if (auto* m = entityCast<MTextEntity>(e)) {
        row(QStringLiteral("내용"), m->text);
        row(QStringLiteral("높이"), number(m->height));
    } else if (auto* p = entityCast<PolylineEntity>(e)) {
        row(QStringLiteral("꼭짓점"), QString::number(p->vertices.size()));
        row(QStringLiteral("닫힘"), p->closed ? QStringLiteral("예") : QStringLiteral("아니요"));
    } else if (auto* i = entityCast<InsertEntity>(e)) {
        row(QStringLiteral("블록"), i->block >= 0 ? m_document.block(i->block).name : QString());
        row(QStringLiteral("삽입점"), point(i->position));
        row(QStringLiteral("회전"), number(i->rotation));
    }
    row(QStringLiteral("범위"),
        QStringLiteral("%1 – %2").arg(point({e->bounds.minX, e->bounds.minY}),
                                      point({e->bounds.maxX, e->bounds.maxY})));
}

}  // namespace cad
