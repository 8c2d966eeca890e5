#include "cadeditor/document/Document.h"

#include <algorithm>
#include <cmath>

#include <QTransform>

#include "cadeditor/document/Curves.h"
#include "cadeditor/document/EntityPictures.h"
#include "cadeditor/document/TextLayout.h"
#include "cadeditor/document/TextMetrics.h"

namespace cad {

const char* entityTypeName(EntityType type) {
    switch (type) {
        case EntityType::Line:
            return "LINE";
        case EntityType::Point:
            return "POINT";
        case EntityType::Circle:
            return "CIRCLE";
        case EntityType::Arc:
            return "ARC";
        case EntityType::Ellipse:
            return "ELLIPSE";
        case EntityType::Polyline:
            return "LWPOLYLINE";
        case EntityType::Spline:
            return "SPLINE";
        case EntityType::Text:
            return "TEXT";
        case EntityType::MText:
            return "MTEXT";
        case EntityType::Hatch:
            return "HATCH";
        case EntityType::Solid:
            return "SOLID";
        case EntityType::Insert:
            return "INSERT";
        case EntityType::Dimension:
            return "DIMENSION";
        case EntityType::Image:
            return "IMAGE";
        case EntityType::Viewport:
            return "VIEWPORT";
        case EntityType::Face:
            return "3DFACE";
        case EntityType::XLine:
            return "XLINE";
        case EntityType::Leader:
            return "LEADER";
        case EntityType::MultiLeader:
            return "MULTILEADER";
        case EntityType::MLine:
            return "MLINE";
        case EntityType::Wipeout:
            return "WIPEOUT";
        case EntityType::Table:
            return "ACAD_TABLE";
        case EntityType::Tolerance:
            return "TOLERANCE";
        case EntityType::Other:
            return "";
    }
    return "";
}

Document::Document(QObject* parent) : QObject(parent) {
    ensureLayer(QStringLiteral("0"));
    Linetype continuous;
    continuous.name = QStringLiteral("CONTINUOUS");
    continuous.description = QStringLiteral("Solid line");
    addLinetype(continuous);
    TextStyle standard;
    standard.name = QStringLiteral("Standard");
    standard.fontFile = QStringLiteral("txt");
    addTextStyle(standard);
}

Document::~Document() = default;

int Document::layerIndex(const QString& name) const {
    return m_layerIndex.value(name.toUpper(), -1);
}

int Document::ensureLayer(const QString& name) {
    const QString key = name.toUpper();
    auto it = m_layerIndex.constFind(key);
    if (it != m_layerIndex.constEnd())
        return *it;
    Layer layer;
    layer.name = name;
    m_layers.push_back(layer);
    const int index = static_cast<int>(m_layers.size()) - 1;
    m_layerIndex.insert(key, index);
    return index;
}

void Document::setLayerVisible(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return;
    m_layers[index].on = on;
    setModified(true);
    emit layersChanged();
}

void Document::setLayer(int index, const Layer& layer) {
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return;
    m_layerIndex.remove(m_layers[index].name.toUpper());
    m_layers[index] = layer;
    m_layerIndex.insert(layer.name.toUpper(), index);
    setModified(true);
    emit layersChanged();
}

int Document::appendLayer(const Layer& layer) {
    m_layers.push_back(layer);
    const int index = static_cast<int>(m_layers.size()) - 1;
    m_layerIndex.insert(layer.name.toUpper(), index);
    setModified(true);
    emit layersChanged();
    return index;
}

Layer Document::takeLastLayer() {
    Layer layer = m_layers.back();
    m_layers.pop_back();
    m_layerIndex.remove(layer.name.toUpper());
    if (m_currentLayer >= static_cast<int>(m_layers.size()))
        m_currentLayer = 0;
    setModified(true);
    emit layersChanged();
    return layer;
}

void Document::setCurrentLayer(int index) {
    if (index < 0 || index >= static_cast<int>(m_layers.size()) || index == m_currentLayer)
        return;
    m_currentLayer = index;
    setModified(true);
    emit layersChanged();
}

int Document::linetypeIndex(const QString& name) const {
    return m_linetypeIndex.value(name.toUpper(), -1);
}

namespace {

// A named table entry added, or replacing the one of the same name (names ignore case).
template <typename T>
int putNamed(std::vector<T>& items, QHash<QString, int>& index, T item) {
    const QString key = item.name.toUpper();
    auto it = index.constFind(key);
    if (it != index.constEnd()) {
        items[*it] = std::move(item);
        return *it;
    }
    items.push_back(std::move(item));
    const int position = static_cast<int>(items.size()) - 1;
    index.insert(key, position);
    return position;
}

}  // namespace

int Document::addLinetype(Linetype linetype) {
    return putNamed(m_linetypes, m_linetypeIndex, std::move(linetype));
}

Linetype Document::takeLastLinetype() {
    Linetype last = m_linetypes.back();
    m_linetypes.pop_back();
    m_linetypeIndex.remove(last.name.toUpper());
    return last;
}

TextStyle Document::takeLastTextStyle() {
    TextStyle last = m_textStyles.back();
    m_textStyles.pop_back();
    m_textStyleIndex.remove(last.name.toUpper());
    return last;
}

int Document::textStyleIndex(const QString& name) const {
    return m_textStyleIndex.value(name.toUpper(), -1);
}

int Document::addTextStyle(TextStyle style) {
    return putNamed(m_textStyles, m_textStyleIndex, std::move(style));
}

int Document::blockIndex(const QString& name) const {
    return m_blockIndex.value(name.toUpper(), -1);
}

int Document::ensureBlock(const QString& name) {
    const QString key = name.toUpper();
    auto it = m_blockIndex.constFind(key);
    if (it != m_blockIndex.constEnd())
        return *it;
    auto block = std::make_unique<Block>();
    block->name = name;
    m_blocks.push_back(std::move(block));
    const int index = static_cast<int>(m_blocks.size()) - 1;
    m_blockIndex.insert(key, index);
    return index;
}

int Document::appendBlock(std::unique_ptr<Block> block) {
    const QString key = block->name.toUpper();
    m_blocks.push_back(std::move(block));
    const int index = static_cast<int>(m_blocks.size()) - 1;
    m_blockIndex.insert(key, index);
    setModified(true);
    return index;
}

std::unique_ptr<Block> Document::takeLastBlock() {
    std::unique_ptr<Block> block = std::move(m_blocks.back());
    m_blocks.pop_back();
    m_blockIndex.remove(block->name.toUpper());
    setModified(true);
    return block;
}

EntityList Document::swapBlockEntities(int index, EntityList entities) {
    Block& b = *m_blocks.at(index);
    std::swap(b.entities, entities);
    for (auto& e : b.entities)
        updateBounds(*e);
    // Inserts and dimensions of any block may show this one.
    invalidateBlockExtents();
    m_extentsValid = false;
    setModified(true);
    return entities;
}

QString Document::unusedBlockName(const QString& prefix) const {
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!m_blockIndex.contains(name.toUpper()))
            return name;
    }
}

Entity* Document::findEntity(uint32_t id) const {
    auto it =
        std::lower_bound(m_modelSpace.begin(), m_modelSpace.end(), id,
                         [](const std::unique_ptr<Entity>& e, uint32_t v) { return e->id < v; });
    return it != m_modelSpace.end() && (*it)->id == id ? it->get() : nullptr;
}

void Document::insertEntities(EntityList entities) {
    if (entities.empty())
        return;
    std::vector<Entity*> added;
    added.reserve(entities.size());
    for (auto& e : entities) {
        if (e->id == 0)
            e->id = allocateId();
        reserveIds(e->id + 1);
        if (e->bounds.isEmpty())
            updateBounds(*e);
        added.push_back(e.get());
    }
    auto byId = [](const std::unique_ptr<Entity>& a, const std::unique_ptr<Entity>& b) {
        return a->id < b->id;
    };
    // A drawing read comes in order already.
    if (!std::is_sorted(entities.begin(), entities.end(), byId))
        std::sort(entities.begin(), entities.end(), byId);
    const bool append = m_modelSpace.empty() || m_modelSpace.back()->id < entities.front()->id;
    const size_t middle = m_modelSpace.size();
    if (m_modelSpace.empty())
        m_modelSpace = std::move(entities);
    else
        m_modelSpace.insert(m_modelSpace.end(), std::make_move_iterator(entities.begin()),
                            std::make_move_iterator(entities.end()));
    if (!append)
        std::inplace_merge(m_modelSpace.begin(), m_modelSpace.begin() + middle, m_modelSpace.end(),
                           byId);
    m_extentsValid = false;
    setModified(true);
    emit entitiesAdded(added);
}

EntityList Document::takeEntities(const std::vector<uint32_t>& idsIn) {
    std::vector<uint32_t> ids = idsIn;
    std::sort(ids.begin(), ids.end());
    std::vector<Entity*> doomed;
    for (uint32_t id : ids)
        if (Entity* e = findEntity(id))
            doomed.push_back(e);
    EntityList taken;
    if (doomed.empty())
        return taken;
    emit entitiesAboutToBeRemoved(doomed);
    EntityList kept;
    kept.reserve(m_modelSpace.size() - doomed.size());
    for (auto& e : m_modelSpace) {
        if (std::binary_search(ids.begin(), ids.end(), e->id))
            taken.push_back(std::move(e));
        else
            kept.push_back(std::move(e));
    }
    m_modelSpace = std::move(kept);
    m_extentsValid = false;
    setModified(true);
    return taken;
}

EntityList Document::takeLayoutEntities(int layout, const std::vector<uint32_t>& idsIn) {
    EntityList taken;
    if (layout < 0 || layout >= static_cast<int>(m_layouts.size()))
        return taken;
    const int block = m_layouts[layout].block;
    if (block < 0 || block >= static_cast<int>(m_blocks.size()))
        return taken;
    std::vector<uint32_t> ids = idsIn;
    std::sort(ids.begin(), ids.end());
    EntityList& entities = m_blocks[block]->entities;
    std::vector<Entity*> doomed;
    for (const auto& e : entities)
        if (std::binary_search(ids.begin(), ids.end(), e->id))
            doomed.push_back(e.get());
    if (doomed.empty())
        return taken;
    emit entitiesAboutToBeRemoved(doomed);
    EntityList kept;
    for (auto& e : entities)
        (std::binary_search(ids.begin(), ids.end(), e->id) ? taken : kept).push_back(std::move(e));
    swapBlockEntities(block, std::move(kept));
    emit layoutChanged(layout);
    return taken;
}

void Document::restoreLayoutEntities(int layout, EntityList entities) {
    if (entities.empty() || layout < 0 || layout >= static_cast<int>(m_layouts.size()))
        return;
    const int block = m_layouts[layout].block;
    if (block < 0 || block >= static_cast<int>(m_blocks.size()))
        return;
    std::vector<Entity*> added;
    for (const auto& e : entities)
        added.push_back(e.get());
    // Back into draw order, which is the order of their ids.
    EntityList all = swapBlockEntities(block, {});
    const size_t middle = all.size();
    all.insert(all.end(), std::make_move_iterator(entities.begin()),
               std::make_move_iterator(entities.end()));
    std::inplace_merge(all.begin(), all.begin() + middle, all.end(),
                       [](const auto& a, const auto& b) { return a->id < b->id; });
    swapBlockEntities(block, std::move(all));
    emit layoutEntitiesAdded(layout, added);
    emit layoutChanged(layout);
}

void Document::takeContents(Document& other) {
    std::swap(m_layers, other.m_layers);
    std::swap(m_layerIndex, other.m_layerIndex);
    std::swap(m_linetypes, other.m_linetypes);
    std::swap(m_linetypeIndex, other.m_linetypeIndex);
    std::swap(m_textStyles, other.m_textStyles);
    std::swap(m_textStyleIndex, other.m_textStyleIndex);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_blockIndex, other.m_blockIndex);
    std::swap(m_layouts, other.m_layouts);
    std::swap(m_records, other.m_records);
    std::swap(m_modelSpace, other.m_modelSpace);
    std::swap(m_nextId, other.m_nextId);
    std::swap(m_currentLayer, other.m_currentLayer);
    std::swap(codePage, other.codePage);
    std::swap(acadVersion, other.acadVersion);
    std::swap(insUnits, other.insUnits);
    std::swap(linetypeScale, other.linetypeScale);
    std::swap(lines, other.lines);
    std::swap(lostOnSave, other.lostOnSave);
    m_extentsValid = false;
    m_modified = other.m_modified;
    emit contentsReplaced();
    emit layersChanged();
    emit modifiedChanged(m_modified);
}

void Document::setModified(bool modified) {
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::invalidateBlockExtents() {
    for (auto& b : m_blocks)
        b->extentsValid = false;
}

namespace {

void addArcBounds(Box& box, Point2 c, double r, double startDeg, double sweepDeg) {
    const double a0 = degToRad(startDeg);
    box.add({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
    const double a1 = degToRad(startDeg + sweepDeg);
    box.add({c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
    // Quadrant points inside the sweep.
    // Counted, not stepped: a step of 90 is lost on a huge start angle.
    const double first = std::ceil(startDeg / 90.0) * 90.0;
    for (int k = 0; k < 5 && first + 90.0 * k < startDeg + sweepDeg; ++k) {
        const double a = degToRad(first + 90.0 * k);
        box.add({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

void addPathBounds(Box& box, const QPainterPath& path) {
    if (path.isEmpty())
        return;
    const QRectF r = path.boundingRect();
    box.add({r.left(), r.top()});
    box.add({r.right(), r.bottom()});
}

void addTransformedBox(Box& out, const Box& in, const QTransform& t) {
    if (in.isEmpty())
        return;
    const QPointF corners[4] = {t.map(QPointF(in.minX, in.minY)), t.map(QPointF(in.maxX, in.minY)),
                                t.map(QPointF(in.minX, in.maxY)), t.map(QPointF(in.maxX, in.maxY))};
    for (const QPointF& p : corners)
        out.add(Point2{p.x(), p.y()});
}

}  // namespace

int32_t* shownBlock(Entity& entity) {
    switch (entity.type()) {
        case EntityType::Insert:
            return &static_cast<InsertEntity&>(entity).block;
        case EntityType::Dimension:
            return &static_cast<DimensionEntity&>(entity).block;
        case EntityType::Table:
            return &static_cast<TableEntity&>(entity).block;
        case EntityType::MultiLeader:
            return &static_cast<MultiLeaderEntity&>(entity).block;
        case EntityType::Line:
        case EntityType::Point:
        case EntityType::Circle:
        case EntityType::Arc:
        case EntityType::Ellipse:
        case EntityType::Polyline:
        case EntityType::Spline:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::Face:
        case EntityType::XLine:
        case EntityType::Leader:
        case EntityType::MLine:
        case EntityType::Wipeout:
        case EntityType::Tolerance:
        case EntityType::Other:
            return nullptr;
    }
    return nullptr;
}

QTransform insertTransform(const InsertEntity& insert, const Block& block, int column, int row) {
    QTransform t;
    t.translate(insert.position.x, insert.position.y);
    t.rotate(insert.rotation);
    t.translate(column * insert.columnSpacing, row * insert.rowSpacing);
    t.scale(insert.scaleX, insert.scaleY);
    t.translate(-block.base.x, -block.base.y);
    return t;
}

void Document::updateBounds(Entity& entity) const {
    Box box;
    // What is never drawn (invisible, or beyond what can be drawn) takes no room.
    if (!entity.isDrawable()) {
        entity.bounds = box;
        return;
    }
    switch (entity.type()) {
        case EntityType::Line: {
            const auto& e = static_cast<const LineEntity&>(entity);
            box.add(e.start);
            box.add(e.end);
            break;
        }
        case EntityType::Point:
            box.add(static_cast<const PointEntity&>(entity).position);
            break;
        case EntityType::Circle: {
            const auto& e = static_cast<const CircleEntity&>(entity);
            box = Box::around(e.center, std::abs(e.radius));
            break;
        }
        case EntityType::Arc: {
            const auto& e = static_cast<const ArcEntity&>(entity);
            addArcBounds(box, e.center, std::abs(e.radius), e.startAngle,
                         arcSweepDegrees(e.startAngle, e.endAngle));
            break;
        }
        case EntityType::Ellipse: {
            const auto& e = static_cast<const EllipseEntity&>(entity);
            addPathBounds(box,
                          ellipsePath(e.center, e.majorAxis, e.ratio, e.startParam, e.endParam));
            break;
        }
        case EntityType::Polyline: {
            const auto& e = static_cast<const PolylineEntity&>(entity);
            if (drawsOtherThanVertices(e)) {
                addPathBounds(box, polylineDrawnPath(e));
                break;
            }
            bool arcs = false;
            double width = e.constantWidth;
            for (const PolylineVertex& v : e.vertices) {
                box.add(v.p);
                arcs = arcs || v.bulge != 0.0;
            }
            for (const auto& [start, end] : e.widths)
                width = std::max({width, start, end});
            if (arcs)
                addPathBounds(box, polylinePath(e.vertices, e.closed));
            if (width > 0 && !box.isEmpty()) {
                box.minX -= width / 2;
                box.minY -= width / 2;
                box.maxX += width / 2;
                box.maxY += width / 2;
            }
            break;
        }
        case EntityType::Spline: {
            // Its curve, which the control points pull at from afar.
            const auto& e = static_cast<const SplineEntity&>(entity);
            for (const Point2& p : splinePoints(e, 64))
                box.add(p);
            for (const Point2& p : e.fitPoints)
                box.add(p);
            if (box.isEmpty())
                for (const Point2& p : e.controlPoints)
                    box.add(p);
            break;
        }
        case EntityType::Text:
            // What its glyphs cover in its style's font (a definition shows its tag).
            for (const Point2& p :
                 layoutText(*this, static_cast<const TextEntity&>(entity)).outline())
                box.add(p);
            break;
        case EntityType::MText:
            for (const Point2& p :
                 layoutMText(*this, static_cast<const MTextEntity&>(entity)).outline())
                box.add(p);
            break;
        case EntityType::Hatch:
            addPathBounds(box, hatchBoundary(static_cast<const HatchEntity&>(entity)));
            break;
        case EntityType::Solid: {
            const auto& e = static_cast<const SolidEntity&>(entity);
            for (const Point2& p : e.corners)
                box.add(p);
            break;
        }
        case EntityType::Insert: {
            auto& e = static_cast<InsertEntity&>(entity);
            // Its attributes are drawn with it, and culled with it.
            if (e.attributes)
                for (CopyPtr<TextEntity>& attribute : e.attributes->list)
                    if (attribute) {
                        updateBounds(*attribute);
                        if (attribute->isDrawable() && !attribute->isHiddenAttribute())
                            box.addBox(attribute->bounds);
                    }
            box.addBox(insertBlockBounds(e));
            break;
        }
        case EntityType::Dimension: {
            const auto& e = static_cast<const DimensionEntity&>(entity);
            if (e.block >= 0 && e.block < static_cast<int>(m_blocks.size()))
                box.addBox(blockExtents(e.block));
            if (box.isEmpty()) {
                box.add(e.definitionPoint);
                box.add(e.textMidpoint);
            }
            break;
        }
        case EntityType::Image: {
            const auto& e = static_cast<const ImageEntity&>(entity);
            const Point2 u = e.u * e.pixelWidth, v = e.v * e.pixelHeight;
            box.add(e.position);
            box.add(e.position + u);
            box.add(e.position + v);
            box.add(e.position + u + v);
            break;
        }
        case EntityType::Wipeout:
            for (const Point2& p : static_cast<const WipeoutEntity&>(entity).outline())
                box.add(p);
            break;
        case EntityType::Face:
            for (const Point2& p : static_cast<const FaceEntity&>(entity).corners)
                box.add(p);
            break;
        case EntityType::XLine:  // endless: in no extents
            break;
        case EntityType::Leader:
            // What it draws: the hook line and the arrowhead reach beyond the vertices.
            for (const auto& part : entityPicture(*this, entity))
                box.addBox(part->bounds);
            for (const Point2& p : static_cast<const LeaderEntity&>(entity).vertices)
                box.add(p);
            break;
        case EntityType::MultiLeader: {
            const auto& e = static_cast<const MultiLeaderEntity&>(entity);
            for (const auto& branch : e.branches) {
                box.add(branch.landing);
                if (branch.hasDogleg)
                    box.add(branch.landing + branch.doglegDirection * branch.doglegLength);
                for (const auto& line : branch.lines)
                    for (const Point2& p : line.vertices)
                        box.add(p);
            }
            if (e.contentType == 2 && !e.text.isEmpty()) {
                MTextEntity text;
                text.position = e.textPosition;
                text.height = e.textHeight;
                text.width = e.textWidth;
                text.attachment = e.textAttachment;
                text.rotation = std::atan2(e.textDirection.y, e.textDirection.x) * 180.0 / kPi;
                text.text = e.text;
                for (const Point2& p : layoutMText(*this, text).outline())
                    box.add(p);
            }
            if (e.contentType == 1 && e.block >= 0 && e.block < static_cast<int>(m_blocks.size())) {
                QTransform t;
                t.translate(e.blockPosition.x, e.blockPosition.y);
                t.rotate(e.blockRotation * 180.0 / kPi);
                t.scale(e.blockScale.x, e.blockScale.y);
                t.translate(-m_blocks[e.block]->base.x, -m_blocks[e.block]->base.y);
                addTransformedBox(box, blockExtents(e.block), t);
            }
            break;
        }
        case EntityType::MLine: {
            const auto& e = static_cast<const MLineEntity&>(entity);
            for (const auto& part : entityPicture(*this, entity))
                box.addBox(part->bounds);
            for (const auto& v : e.vertices) {
                box.add(v.position);
                for (const auto& parameters : v.parameters)
                    if (!parameters.empty())
                        box.add(v.position + v.miter * parameters.front());
            }
            break;
        }
        case EntityType::Table: {
            const auto& e = static_cast<const TableEntity&>(entity);
            if (e.block >= 0 && e.block < static_cast<int>(m_blocks.size())) {
                QTransform t;
                t.translate(e.position.x, e.position.y);
                t.rotate(std::atan2(e.direction.y, e.direction.x) * 180.0 / kPi);
                t.translate(-m_blocks[e.block]->base.x, -m_blocks[e.block]->base.y);
                addTransformedBox(box, blockExtents(e.block), t);
            }
            if (box.isEmpty()) {
                double w = 0, h = 0;
                for (double c : e.columnWidths)
                    w += c;
                for (double r : e.rowHeights)
                    h += r;
                const Point2 x = e.direction, y{-e.direction.y, e.direction.x};
                box.add(e.position);
                box.add(e.position + x * w);
                box.add(e.position - y * h);
                box.add(e.position + x * w - y * h);
            }
            break;
        }
        case EntityType::Tolerance: {
            // Its frames, as its dimension style sizes them.
            for (const auto& part : entityPicture(*this, entity))
                box.addBox(part->bounds);
            if (!box.isEmpty())
                break;
            const auto& e = static_cast<const ToleranceEntity&>(entity);
            const double h = e.height > 0 ? e.height : 1.0;
            const Point2 x = e.direction, y{-e.direction.y, e.direction.x};
            const double w = estimatedTextWidth(e.text, h, 1.0) + 2 * h;
            box.add(e.position + y * h);
            box.add(e.position - y * h);
            box.add(e.position + x * w + y * h);
            box.add(e.position + x * w - y * h);
            break;
        }
        case EntityType::Other:
            break;
        case EntityType::Viewport: {
            // The layout's own sheet (the first viewport) and a switched-off window are drawn
            // neither as a window nor as a frame.
            const auto& e = static_cast<const ViewportEntity&>(entity);
            if (!e.showsModel())
                break;
            box = {e.center.x - e.width / 2, e.center.y - e.height / 2, e.center.x + e.width / 2,
                   e.center.y + e.height / 2};
            break;
        }
    }
    entity.bounds = box;
}

namespace {

// The blocks an entity shows, and calls back with each.
template <typename Visit>
void forEachShownBlock(const Entity& entity, Visit visit) {
    if (const int32_t* block = shownBlock(entity))
        visit(*block);
}

// Walks the blocks that a block shows, deepest first, without recursion: calls done(b) for
// every block b once all blocks it shows are done, and cycle() when it meets a block that
// shows itself through others.
template <typename Done, typename Cycle>
void walkBlocks(const std::vector<std::unique_ptr<Block>>& blocks, int start,
                std::vector<uint8_t>& state, Done done, Cycle cycle) {
    enum : uint8_t { kNew = 0, kOpen = 1, kDone = 2 };
    struct Frame {
        int block;
        size_t next;  // the next entity to look at
    };
    std::vector<Frame> stack{{start, 0}};
    state[start] = kOpen;
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Block& block = *blocks[top.block];
        int descend = -1;
        while (top.next < block.entities.size() && descend < 0) {
            forEachShownBlock(*block.entities[top.next], [&](int shown) {
                if (shown < 0 || shown >= static_cast<int>(blocks.size()))
                    return;
                if (state[shown] == kOpen)
                    cycle();
                else if (state[shown] == kNew)
                    descend = shown;
            });
            if (descend < 0)
                ++top.next;
        }
        if (descend >= 0) {
            state[descend] = kOpen;
            stack.push_back({descend, 0});
            continue;
        }
        state[top.block] = kDone;
        done(top.block);
        stack.pop_back();
    }
}

}  // namespace

Box Document::computeBlockExtents(const Block& block) const {
    Box box;
    for (const auto& e : block.entities) {
        if (shownBlock(*e) || e->bounds.isEmpty())
            updateBounds(*e);
        box.addBox(e->bounds);
    }
    return box;
}

Box Document::blockExtents(int index) const {
    const Block& start = *m_blocks.at(index);
    if (start.extentsValid)
        return start.extentsCache;
    std::vector<uint8_t> state(m_blocks.size(), 0);
    for (size_t i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i]->extentsValid)
            state[i] = 2;
    walkBlocks(
        m_blocks, index, state,
        [&](int b) {
            const Block& block = *m_blocks[b];
            // Valid first: a block that shows itself through others then adds nothing.
            block.extentsValid = true;
            block.extentsCache = Box();
            block.extentsCache = computeBlockExtents(block);
        },
        [] {});
    return start.extentsCache;
}

int Document::blockNesting(bool* cyclicOut) const {
    std::vector<uint8_t> state(m_blocks.size(), 0);
    std::vector<int> depth(m_blocks.size(), 0);
    bool cyclic = false;
    int deepest = 0;
    auto done = [&](int b) {
        int d = 1;
        for (const auto& e : m_blocks[b]->entities)
            forEachShownBlock(*e, [&](int shown) {
                if (shown >= 0 && shown < static_cast<int>(m_blocks.size()))
                    d = std::max(d, depth[shown] + 1);
            });
        depth[b] = d;
        deepest = std::max(deepest, d);
    };
    for (size_t i = 0; i < m_blocks.size(); ++i)
        if (state[i] == 0)
            walkBlocks(m_blocks, static_cast<int>(i), state, done, [&] { cyclic = true; });
    if (cyclicOut)
        *cyclicOut = cyclic;
    return deepest;
}

std::vector<Point2> WipeoutEntity::outline() const {
    // The clip points count in pixels from the frame's top-left corner, y downwards.
    const Point2 corner = position + u * 0.5 - v * 0.5;
    auto place = [&](Point2 p) { return corner + u * p.x + v * (pixelHeight - p.y); };
    std::vector<Point2> points;
    if (clip.size() == 2 && clipType == 1) {
        const Point2 a = clip[0], b = clip[1];
        for (Point2 p : {a, Point2{b.x, a.y}, b, Point2{a.x, b.y}})
            points.push_back(place(p));
    } else if (clip.size() >= 3) {
        for (Point2 p : clip)
            points.push_back(place(p));
    } else {
        const Point2 w = u * pixelWidth, h = v * pixelHeight;
        points = {position, position + w, position + w + h, position + h};
    }
    return points;
}

FileRecords& Document::ensureRecords() {
    if (!m_records)
        m_records = std::make_unique<FileRecords>();
    return *m_records;
}

Box Document::insertBlockBounds(const InsertEntity& e) const {
    Box box;
    if (e.block < 0 || e.block >= static_cast<int>(m_blocks.size()))
        return box;
    const Box inner = blockExtents(e.block);
    const Block& block = *m_blocks[e.block];
    const int columns = std::clamp(e.columns, 1, 4096), rows = std::clamp(e.rows, 1, 4096);
    addTransformedBox(box, inner, insertTransform(e, block, 0, 0));
    addTransformedBox(box, inner, insertTransform(e, block, columns - 1, rows - 1));
    addTransformedBox(box, inner, insertTransform(e, block, columns - 1, 0));
    addTransformedBox(box, inner, insertTransform(e, block, 0, rows - 1));
    return box;
}

Box Document::drawnBounds(const Entity& e) const {
    if (!isShown(e))
        return {};
    const auto* insert = entityCast<InsertEntity>(&e);
    if (!insert || !insert->hasAttributes())
        return e.bounds;
    // Its attributes follow its layer, unless they stand on a layer of their own.
    Box box = insertBlockBounds(*insert);
    for (const CopyPtr<TextEntity>& attribute : insert->attributes->list) {
        if (!attribute || !attribute->isDrawable() || attribute->isHiddenAttribute())
            continue;
        if (attribute->layer == 0 || isShown(*attribute))
            box.addBox(attribute->bounds);
    }
    return box;
}

Box Document::spaceExtents(const EntityList& entities) const {
    Box box;
    for (const auto& e : entities)
        box.addBox(drawnBounds(*e));
    return box;
}

Box Document::extents() const {
    // Only what is drawn counts: a layer switched off or on again changes them.
    std::vector<bool> shown(m_layers.size());
    for (size_t i = 0; i < m_layers.size(); ++i)
        shown[i] = m_layers[i].visible();
    if (!m_extentsValid || shown != m_extentsLayers) {
        m_extents = spaceExtents(m_modelSpace);
        m_extentsLayers = std::move(shown);
        m_extentsValid = true;
    }
    return m_extents;
}

Box Document::layoutExtents(const Layout& layout) const {
    if (layout.block < 0 || layout.block >= static_cast<int>(m_blocks.size()))
        return {};
    return spaceExtents(m_blocks[layout.block]->entities);
}

}  // namespace cad
