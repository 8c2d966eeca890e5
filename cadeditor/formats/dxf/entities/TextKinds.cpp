// TEXT, ATTRIB, ATTDEF and MTEXT.

#include <cmath>

#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

// TEXT and its attribute kinds: the fields up to the style, then after it.
const FieldTable<TextEntity>& textHead() {
    static const FieldTable<TextEntity> table{point(10, 2, &TextEntity::position),
                                              length(40, 2, &TextEntity::height),
                                              text(1, 2, &TextEntity::text),
                                              optional(real(50, 2, &TextEntity::rotation), 0.0),
                                              optional(real(41, 2, &TextEntity::widthFactor), 1.0),
                                              optional(real(51, 2, &TextEntity::oblique), 0.0)};
    return table;
}

const FieldTable<TextEntity>& textTail() {
    static const FieldTable<TextEntity> table{
        optional(int16(71, 2, &TextEntity::generationFlags), 0),
        optional(int8(72, 2, &TextEntity::hJustify), 0)};
    return table;
}

enum class TextKind { Text, Attribute, Definition };

class TextReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view name) override {
        m_kind = name == "ATTRIB"   ? TextKind::Attribute
                 : name == "ATTDEF" ? TextKind::Definition
                                    : TextKind::Text;
        m_hasAlign = false;
        auto e = std::make_unique<TextEntity>();
        if (m_kind != TextKind::Text)
            e->attribute.ensure().definition = m_kind == TextKind::Definition;
        return e;
    }

    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<TextEntity&>(entity);
        // An attribute's own subclass reuses codes of the text's (71, 72, 73).
        if (m_kind != TextKind::Text && c.subclass > kOwnSubclass)
            return takeAttribute(e, g, c);
        Taken t = textHead().take(e, g, c);
        if (t == Taken::No)
            t = textTail().take(e, g, c);
        if (t != Taken::No)
            return t;
        if (g.code == 7) {
            e.style = c.styleName(g.text);
            return Taken::Yes;
        }
        if (g.code == 11 || g.code == 21 || g.code == 31) {
            m_hasAlign = true;
            return takePoint(e.alignPoint, 11, g, c);
        }
        if (m_kind == TextKind::Text) {
            if (g.code == 73 && g.integer >= 0 && g.integer <= 3) {
                e.vJustify = static_cast<int8_t>(g.integer);
                return Taken::Yes;
            }
            return Taken::No;
        }
        return takeAttribute(e, g, c);
    }

    Taken takeAttribute(TextEntity& e, const Group& g, ReadContext& c) {
        TextEntity::Attribute& a = *e.attribute;
        switch (g.code) {
            case 2:
                a.tag = c.decode(g.text);
                return Taken::Yes;
            case 3:
                if (m_kind != TextKind::Definition)
                    return Taken::No;
                a.prompt = c.decode(g.text);
                return Taken::Yes;
            case 70:
                a.flags = static_cast<int>(g.integer);
                return Taken::Yes;
            case 73:
                if (g.integer < INT16_MIN || g.integer > INT16_MAX)
                    return Taken::No;
                a.fieldLength = static_cast<int16_t>(g.integer);
                return Taken::Yes;
            case 74:
                if (g.integer < 0 || g.integer > 3)
                    return Taken::No;
                e.vJustify = static_cast<int8_t>(g.integer);
                return Taken::Yes;
            default:
                return Taken::No;
        }
    }

    bool finish(Entity& entity, ReadContext&) override {
        auto& e = static_cast<TextEntity&>(entity);
        if (!m_hasAlign)
            e.alignPoint = e.position;
        if (e.hJustify < 0 || e.hJustify > 5)
            e.hJustify = 0;
        if (!(e.widthFactor > 0))
            e.widthFactor = 1.0;
        return true;
    }

private:
    TextKind m_kind = TextKind::Text;
    bool m_hasAlign = false;
};

const FieldTable<MTextEntity>& mtextHead() {
    static const FieldTable<MTextEntity> table{
        point(10, 2, &MTextEntity::position), length(40, 2, &MTextEntity::height),
        length(41, 2, &MTextEntity::width), integer(71, 2, &MTextEntity::attachment),
        integer(72, 2, &MTextEntity::drawingDirection)};
    return table;
}

const FieldTable<MTextEntity>& mtextTail() {
    static const FieldTable<MTextEntity> table{integer(73, 2, &MTextEntity::lineSpacingStyle),
                                               real(44, 2, &MTextEntity::lineSpacingFactor)};
    return table;
}

class MTextReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        m_bytes.clear();
        m_hasDirection = false;
        m_direction = {1.0, 0.0};
        m_angle = 0.0;
        return std::make_unique<MTextEntity>();
    }

    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<MTextEntity&>(entity);
        Taken t = mtextHead().take(e, g, c);
        if (t == Taken::No)
            t = mtextTail().take(e, g, c);
        if (t != Taken::No)
            return t;
        switch (g.code) {
            case 1:
            case 3:
                if (m_bytes.size() < (64u << 20))
                    m_bytes.append(g.text);
                return Taken::Yes;
            case 7:
                e.style = c.styleName(g.text);
                return Taken::Yes;
            case 11:
            case 21:
            case 31:
                m_hasDirection = true;
                return takePoint(m_direction, 11, g, c);
            case 50:
                // Degrees, as the programs that write it and the one that reads it most take it.
                return takeReal(m_angle, g, c);
            default:
                return Taken::No;
        }
    }

    bool finish(Entity& entity, ReadContext& c) override {
        auto& e = static_cast<MTextEntity&>(entity);
        e.text = c.decode(m_bytes);
        // The direction wins over the angle, as the program that wrote them reads them.
        e.byDirection = m_hasDirection && (m_direction.x != 0 || m_direction.y != 0);
        e.rotation =
            e.byDirection ? std::atan2(m_direction.y, m_direction.x) * 180.0 / kPi : m_angle;
        e.attachment = std::clamp(e.attachment, 1, 9);
        if (!(e.lineSpacingFactor > 0))
            e.lineSpacingFactor = 1.0;
        return true;
    }

private:
    std::string m_bytes;
    bool m_hasDirection = false;
    Point2 m_direction;
    double m_angle = 0.0;
};

}  // namespace

std::unique_ptr<KindReader> makeTextReader(std::string_view name) {
    if (name == "TEXT" || name == "ATTRIB" || name == "ATTDEF")
        return std::make_unique<TextReader>();
    if (name == "MTEXT")
        return std::make_unique<MTextReader>();
    return nullptr;
}

void writeText(const TextEntity& e, WriteContext& c) {
    const TextEntity::Attribute* a = e.attribute.get();
    const char* type = !a ? "TEXT" : a->definition ? "ATTDEF" : "ATTRIB";
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, type, c);
    w.subclass("AcDbText");
    textHead().write(e, w, 2);
    w.text(7, e.style.isEmpty() ? QStringLiteral("Standard") : e.style);
    textTail().write(e, w, 2);
    if (e.hJustify != 0 || e.vJustify != 0 || !(e.alignPoint == e.position))
        w.point(11, e.alignPoint, true);
    if (!a) {
        w.subclass("AcDbText");
        if (e.vJustify != 0)
            w.integer(73, e.vJustify);
        return;
    }
    w.subclass(a->definition ? "AcDbAttributeDefinition" : "AcDbAttribute");
    if (a->definition)
        w.text(3, a->prompt);
    w.text(2, a->tag);
    w.integer(70, a->flags);
    if (a->fieldLength != 0)
        w.integer(73, a->fieldLength);
    if (e.vJustify != 0)
        w.integer(74, e.vJustify);
}

void writeMText(const MTextEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "MTEXT", c);
    w.subclass("AcDbMText");
    mtextHead().write(e, w, 2);
    // Chunks of at most 250 bytes, cut between characters so no multibyte sequence is split.
    std::string chunk;
    for (int i = 0; i < e.text.size(); ++i) {
        const int length = e.text[i].isHighSurrogate() && i + 1 < e.text.size() ? 2 : 1;
        const std::string piece = c.out.codec().encode(e.text.mid(i, length));
        i += length - 1;
        if (chunk.size() + piece.size() > 250) {
            w.text(3, chunk);
            chunk.clear();
        }
        chunk += piece;
    }
    w.text(1, chunk);
    w.text(7, e.style.isEmpty() ? QStringLiteral("Standard") : e.style);
    // As the file gave it; made here, as a direction, which every reader takes the same way.
    if (e.byDirection) {
        const double radians = degToRad(e.rotation);
        w.point(11, {std::cos(radians), std::sin(radians)}, true);
    } else if (e.rotation != 0.0) {
        w.real(50, e.rotation);
    }
    mtextTail().write(e, w, 2);
}

}  // namespace cad::dxf
