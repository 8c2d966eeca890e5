#include "cadeditor/formats/dxf/TableEntries.h"

#include <cmath>

namespace cad::dxf {

namespace {

bool hasCode(const CopyPtr<RawGroups>& residue, int code) {
    return residue && residue->find(code);
}

// The head every table entry shares.
void writeEntryHead(RecordWriter& w, std::string_view type, uint64_t handle, uint64_t table,
                    const char* subclass, WriteContext& c) {
    w.head(type, c.handles ? handle : 0);
    if (c.markers()) {
        if (table != 0)
            w.handle(330, table);
        w.subclass("AcDbSymbolTableRecord");
        w.subclass(subclass);
    }
}

}  // namespace

Taken takeLayer(Layer& layer, const Group& g, ReadContext& c) {
    switch (g.code) {
        case 2:
            layer.name = c.decode(g.text);
            return Taken::Yes;
        case 70:
            layer.frozen = (g.integer & 1) != 0;
            layer.locked = (g.integer & 4) != 0;
            layer.otherFlags = static_cast<int>(g.integer & ~5);
            return Taken::Yes;
        case 62:
            if (g.integer == 0 || g.integer < -256 || g.integer > 256)
                return Taken::No;
            layer.on = g.integer > 0;
            layer.color.index =
                static_cast<int16_t>(std::clamp<int64_t>(std::abs(g.integer), 1, 255));
            return Taken::Yes;
        case 420:
            layer.color.hasTrueColor = true;
            layer.color.rgb = static_cast<uint32_t>(g.integer) & 0xFFFFFFu;
            return Taken::Yes;
        case 6:
            layer.linetype = std::max(-1, c.linetype(g.text));
            return Taken::Yes;
        case 290:
            layer.plot = g.integer != 0;
            return Taken::Yes;
        case 370:
            if (g.integer < -3 || g.integer > 211)
                return Taken::No;
            layer.lineweight = static_cast<int16_t>(g.integer);
            return Taken::Yes;
        default:
            return Taken::No;
    }
}

void putLayer(Layer layer, ReadContext& c) {
    if (layer.name.isEmpty())
        layer.name = QStringLiteral("0");
    const int index = c.doc.ensureLayer(layer.name);
    c.doc.layer(index) = std::move(layer);
}

Taken takeLinetype(Linetype& t, const Group& g, ReadContext& c) {
    LinetypeElement* e = t.elements.empty() ? nullptr : &t.elements.back();
    switch (g.code) {
        case 2:
            t.name = c.decode(g.text);
            return Taken::Yes;
        case 70:
            t.flags = static_cast<int>(g.integer);
            return Taken::Yes;
        case 3:
            t.description = c.decode(g.text);
            return Taken::Yes;
        case 72:
        case 73:
            return Taken::Yes;  // the alignment is always 'A'; the count follows from the list
        case 40:
            return takeReal(t.patternLength, g, c);
        case 49:
            if (t.elements.size() >= 1024)
                return Taken::Dropped;
            return takeReal(t.elements.emplace_back().length, g, c);
        case 74:
            if (!e)
                return Taken::No;
            e->flags = static_cast<int>(g.integer);
            return Taken::Yes;
        case 75:
            if (!e)
                return Taken::No;
            e->shape = static_cast<int>(g.integer);
            return Taken::Yes;
        case 340:
            if (!e)
                return Taken::No;
            e->style = c.handle(g.text);
            return Taken::Yes;
        case 46:
            return e ? takeReal(e->scale, g, c) : Taken::No;
        case 50:
            return e ? takeReal(e->rotation, g, c) : Taken::No;
        case 44:
            return e ? takeReal(e->offset.x, g, c) : Taken::No;
        case 45:
            return e ? takeReal(e->offset.y, g, c) : Taken::No;
        case 9:
            if (!e)
                return Taken::No;
            e->text = c.decode(g.text);
            return Taken::Yes;
        default:
            return Taken::No;
    }
}

void putLinetype(Linetype t, ReadContext& c) {
    t.dashes.clear();
    for (const LinetypeElement& e : t.elements)
        t.dashes.push_back(e.length);
    c.doc.addLinetype(std::move(t));
}

Taken takeTextStyle(TextStyle& s, const Group& g, ReadContext& c) {
    switch (g.code) {
        case 2:
            s.name = c.decode(g.text);
            return Taken::Yes;
        case 70:
            s.flags = static_cast<int>(g.integer);
            return Taken::Yes;
        case 40:
            return takeReal(s.fixedHeight, g, c);
        case 41:
            return takeReal(s.widthFactor, g, c);
        case 50:
            return takeReal(s.oblique, g, c);
        case 71:
            s.generationFlags = static_cast<int>(g.integer);
            return Taken::Yes;
        case 42:
            return takeReal(s.lastHeight, g, c);
        case 3:
            s.fontFile = c.decode(g.text);
            return Taken::Yes;
        case 4:
            s.bigFontFile = c.decode(g.text);
            return Taken::Yes;
        default:
            return Taken::No;
    }
}

void putTextStyle(TextStyle s, ReadContext& c) {
    if (s.handle != 0)
        c.stylesByHandle[s.handle] = s.name;
    c.doc.addTextStyle(std::move(s));
}

Taken takeBlockRecord(BlockRecord& r, const Group& g, ReadContext& c) {
    switch (g.code) {
        case 2:
            r.name = c.decode(g.text);
            return Taken::Yes;
        case 340:
            r.layout = c.handle(g.text);
            return Taken::Yes;
        default:
            return Taken::No;
    }
}

void putBlockRecord(BlockRecord r, ReadContext& c) {
    if (r.name.isEmpty())
        return;
    const int index = c.doc.ensureBlock(r.name);
    Block& block = c.doc.block(index);
    block.record = std::move(r.record);
    block.layout = r.layout;
    if (block.record.handle != 0)
        c.blocksByRecord[block.record.handle] = index;
}

Taken takeBlockBegin(BlockBegin& b, const Group& g, ReadContext& c) {
    switch (g.code) {
        case 2:
            b.name = c.decode(g.text);
            return Taken::Yes;
        case 3:
            return b.name.isEmpty() ? (b.name = c.decode(g.text), Taken::Yes) : Taken::Yes;
        case 70:
            b.flags = static_cast<int>(g.integer);
            return Taken::Yes;
        case 10:
        case 20:
        case 30:
            return takePoint(b.base, 10, g, c);
        case 1:
            b.xrefPath = c.decode(g.text);
            return Taken::Yes;
        case 4:
            b.description = c.decode(g.text);
            return Taken::Yes;
        default:
            return Taken::No;
    }
}

void writeLayer(const Layer& layer, uint64_t table, WriteContext& c) {
    RecordWriter w(c.out, layer.residue.get(), c.markers());
    writeEntryHead(w, "LAYER", layer.handle, table, "AcDbLayerTableRecord", c);
    w.text(2, layer.name);
    w.integer(70, (layer.frozen ? 1 : 0) | (layer.locked ? 4 : 0) | layer.otherFlags);
    const int color = std::clamp<int>(layer.color.index, 1, 255);
    w.integer(62, layer.on ? color : -color);
    if (layer.color.hasTrueColor && c.version >= 1018)
        w.integer(420, layer.color.rgb);
    w.text(6,
           layer.linetype >= 0 ? c.linetypeName(layer.linetype) : std::string_view("CONTINUOUS"));
    if (c.version >= 1015) {
        if (!layer.plot)
            w.integer(290, 0);
        w.integer(370, layer.lineweight);
    }
}

void writeLinetype(const Linetype& t, uint64_t table, WriteContext& c) {
    RecordWriter w(c.out, t.residue.get(), c.markers());
    writeEntryHead(w, "LTYPE", t.handle, table, "AcDbLinetypeTableRecord", c);
    w.text(2, t.name);
    w.integer(70, t.flags);
    w.text(3, t.description);
    w.integer(72, 65);
    w.integer(73, static_cast<int64_t>(t.elements.size()));
    double length = t.patternLength;
    if (length == 0.0)
        for (const LinetypeElement& e : t.elements)
            length += std::abs(e.length);
    w.real(40, length);
    for (const LinetypeElement& e : t.elements) {
        w.real(49, e.length);
        if (!c.markers())
            continue;
        w.integer(74, e.flags);
        if (e.flags & 6) {
            w.integer(75, e.shape);
            if (e.style != 0)
                w.handle(340, e.style);
            w.real(46, e.scale);
            w.real(50, e.rotation);
            w.real(44, e.offset.x);
            w.real(45, e.offset.y);
            if (e.hasText())
                w.text(9, e.text);
        }
    }
}

void writeTextStyle(const TextStyle& s, uint64_t table, WriteContext& c) {
    RecordWriter w(c.out, s.residue.get(), c.markers());
    writeEntryHead(w, "STYLE", s.handle, table, "AcDbTextStyleTableRecord", c);
    w.text(2, s.name);
    w.integer(70, s.flags);
    w.real(40, s.fixedHeight);
    w.real(41, s.widthFactor);
    w.real(50, s.oblique);
    w.integer(71, s.generationFlags);
    w.real(42, s.lastHeight);
    w.text(3, s.fontFile);
    w.text(4, s.bigFontFile);
}

void writeBlockRecord(const Block& block, uint64_t table, WriteContext& c) {
    RecordWriter w(c.out, block.record.residue.get(), c.markers());
    writeEntryHead(w, "BLOCK_RECORD", block.record.handle, table, "AcDbBlockTableRecord", c);
    w.text(2, block.name);
    if (block.layout != 0)
        w.handle(340, block.layout);
}

void writeBlockBegin(const Block& block, WriteContext& c) {
    RecordWriter w(c.out, block.begin.residue.get(), c.markers());
    w.head("BLOCK", c.handles ? block.begin.handle : 0);
    if (c.markers() && block.record.handle != 0)
        w.handle(330, block.record.handle);
    w.subclass("AcDbEntity");
    if (!hasCode(block.begin.residue, 8))
        w.text(8, c.layerNames.front());
    w.subclass("AcDbBlockBegin");
    w.text(2, block.name);
    w.integer(70, block.flags);
    w.point(10, block.base, true);
    w.text(3, block.name);
    w.text(1, block.xrefPath);
    if (!block.description.isEmpty())
        w.text(4, block.description);
}

void writeBlockEnd(const Block& block, WriteContext& c) {
    RecordWriter w(c.out, block.end.residue.get(), c.markers());
    w.head("ENDBLK", c.handles ? block.end.handle : 0);
    if (c.markers() && block.record.handle != 0)
        w.handle(330, block.record.handle);
    w.subclass("AcDbEntity");
    if (!hasCode(block.end.residue, 8))
        w.text(8, c.layerNames.front());
    w.subclass("AcDbBlockEnd");
}

}  // namespace cad::dxf
