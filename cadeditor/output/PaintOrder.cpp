#include "cadeditor/output/PaintOrder.h"

#include <unordered_map>

namespace cad {

namespace {

// Top-level entities have no insert to inherit from: BYBLOCK draws in colour 7.
constexpr QRgb kByBlockAtTop = 0xFF000007u;
// Colour indices and true colours kept apart: index 7 draws black on paper, its RGB white.
constexpr QRgb kIndexFlag = 0x01000000u;

int layerOf(const Document& document, const Entity& e) {
    return e.layer >= 0 && e.layer < static_cast<int>(document.layers().size()) ? e.layer : 0;
}

QRgb colourKey(const EntityColor& color) {
    return color.hasTrueColor ? (color.rgb & 0xFFFFFFu)
                              : (kIndexFlag | static_cast<uint16_t>(color.index));
}

// What the renderer draws the entity in: its colour, or its layer's.
QRgb resolvedColour(const Document& document, const Entity& e) {
    if (e.color.isByBlock())
        return kByBlockAtTop;
    if (e.color.isByLayer())
        return colourKey(document.layers()[layerOf(document, e)].color);
    return colourKey(e.color);
}

bool isFilledPolyline(const PolylineEntity& p) {
    if (p.constantWidth > 0)
        return true;
    for (const auto& [start, end] : p.widths)
        if (start > 0 || end > 0)
            return true;
    return false;
}

// What covers what came before it, so that order shows: fills, images, wipeouts (they mask
// what lies under them), the model shown in a viewport, and what draws fills of its own:
// arrowheads of dimensions and leaders, a table's block, a multiline's fill.
bool keepsItsPlace(const Entity& e) {
    switch (e.type()) {
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::Dimension:
        case EntityType::Wipeout:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
            return true;
        case EntityType::Polyline:
            return isFilledPolyline(static_cast<const PolylineEntity&>(e));
        case EntityType::Line:
        case EntityType::Point:
        case EntityType::Circle:
        case EntityType::Arc:
        case EntityType::Ellipse:
        case EntityType::Spline:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Insert:
        case EntityType::Face:
        case EntityType::XLine:
        case EntityType::Tolerance:
        case EntityType::Other:
            return false;
    }
    return false;
}

// Whether every stroke of a block takes its colour from the insert (BYBLOCK, or BYLAYER on
// layer 0, through nested inserts of such blocks too) and it fills nothing: then an insert
// of it draws in the insert's colour alone.
class BlockKinds {
public:
    explicit BlockKinds(const Document& document)
        : m_document(document), m_kinds(document.blocks().size(), Kind::Unknown) {}

    bool isPlain(int block) {
        if (block < 0 || block >= static_cast<int>(m_kinds.size()))
            return false;
        if (m_kinds[block] == Kind::Unknown) {
            m_kinds[block] = Kind::Visiting;  // a block inside itself is not plain
            m_kinds[block] = computePlain(block) ? Kind::Plain : Kind::Mixed;
        }
        return m_kinds[block] == Kind::Plain;
    }

private:
    enum class Kind : uint8_t { Unknown, Visiting, Plain, Mixed };

    bool computePlain(int block) {
        for (const auto& child : m_document.block(block).entities) {
            const Entity& e = *child;
            const bool inherits = e.color.isByBlock() || (e.color.isByLayer() && e.layer == 0);
            if (!inherits || keepsItsPlace(e))
                return false;
            if (e.type() == EntityType::Insert &&
                !isPlain(static_cast<const InsertEntity&>(e).block))
                return false;
        }
        return true;
    }

    const Document& m_document;
    std::vector<Kind> m_kinds;
};

// An entity that must stay where it is: what it covers depends on what came before it.
bool staysInPlace(const Document& document, const Entity& e, BlockKinds& blocks) {
    if (keepsItsPlace(e))
        return true;
    if (e.type() != EntityType::Insert)
        return false;
    // A plain block in the insert's own colour; BYLAYER parts of it would take the insert's
    // layer colour, which must be that colour too.
    if (!blocks.isPlain(static_cast<const InsertEntity&>(e).block))
        return true;
    const QRgb layerColour = colourKey(document.layers()[layerOf(document, e)].color);
    return !e.color.isByLayer() && resolvedColour(document, e) != layerColour;
}

uint64_t penKey(const Document& document, const Entity& e) {
    const Layer& layer = document.layers()[layerOf(document, e)];
    const int lineweight =
        e.lineweight == Entity::kLineweightByLayer ? layer.lineweight : e.lineweight;
    const int linetype = e.linetype == Entity::kLinetypeByLayer ? layer.linetype : e.linetype;
    return (static_cast<uint64_t>(static_cast<uint32_t>(linetype)) << 16) |
           static_cast<uint16_t>(lineweight);
}

bool isText(const Entity& e) {
    return e.type() == EntityType::Text || e.type() == EntityType::MText;
}

// The entities between two that stay in place, by colour and pen.
class Run {
public:
    void add(QRgb colour, uint64_t pen, bool text, const Entity* e) {
        auto [at, added] = m_colourIndex.try_emplace(colour, m_colours.size());
        if (added)
            m_colours.emplace_back();
        std::vector<Bucket>& buckets = m_colours[at->second];
        for (Bucket& bucket : buckets) {
            if (bucket.pen == pen && bucket.text == text) {
                bucket.entities.push_back(e);
                return;
            }
        }
        buckets.push_back({pen, text, {e}});
    }

    // Each colour in the order it first came: its strokes pen by pen, then its texts, which
    // take only the colour and so need no pen of their own.
    void moveInto(std::vector<const Entity*>& order) {
        for (const std::vector<Bucket>& buckets : m_colours)
            for (const bool text : {false, true})
                for (const Bucket& bucket : buckets)
                    if (bucket.text == text)
                        order.insert(order.end(), bucket.entities.begin(), bucket.entities.end());
        m_colours.clear();
        m_colourIndex.clear();
    }

private:
    struct Bucket {
        uint64_t pen;
        bool text;
        std::vector<const Entity*> entities;
    };
    std::vector<std::vector<Bucket>> m_colours;
    std::unordered_map<QRgb, size_t> m_colourIndex;
};

}  // namespace

std::vector<const Entity*> paintOrder(const Document& document, const EntityList& entities) {
    std::vector<const Entity*> order;
    order.reserve(entities.size());
    if (document.layers().empty()) {
        for (const auto& e : entities)
            order.push_back(e.get());
        return order;
    }
    BlockKinds blocks(document);
    Run run;
    for (const auto& entity : entities) {
        const Entity& e = *entity;
        if (staysInPlace(document, e, blocks)) {
            run.moveInto(order);
            order.push_back(&e);
            continue;
        }
        run.add(resolvedColour(document, e), penKey(document, e), isText(e), &e);
    }
    run.moveInto(order);
    return order;
}

}  // namespace cad
