// Table entries: layers, line types, text styles, views, UCSs, viewports, application ids,
// dimension styles and block records.

#include <algorithm>

#include "cadeditor/formats/dwg/ObjectTypes.h"
#include "cadeditor/formats/dwg/ObjectWriter.h"
#include "cadeditor/formats/dwg/TextDecoder.h"

namespace cad::dwg {

// Turns one table object at a time from the DWG streams into DXF groups. tableEntry picks a
// handler by object type; that handler calls entryCommon first, reads its remaining fields, then
// calls d.writeCommon and emits groups. Reads must follow the stored order exactly, because each
// one advances the stream, so fields with no DXF counterpart are still read and dropped. Fields
// tied to a release are read and written under the same version tests. Block records are split:
// blockRecord only reads, blockHeader writes the record from its result, and block writes the
// BLOCK entity from such a result.
ObjectWriter::ObjectWriter(Decoder& decoder, Object& object)
    : d(decoder), o(object), out(decoder.m_out), r(object.dat), h(object.hdl) {}

// Must be the first read of an entry, since the name and reference flags precede the type's own
// fields. The name comes back through the parameter; the return value is the start of group 70, to
// which callers OR their own bits.
int ObjectWriter::entryCommon(std::string& entryName) {
    entryName = T();
    int flags = 0;
    if (d.r2007()) {
        // From 2007 one short holds the reference flags (16 xref-dependent, 64 referenced).
        flags = r.BS() & (16 | 32 | 64);
        return flags;
    }
    r.B();   // the 64 flag, which the DXF files of these versions do not carry
    r.BS();  // xref index + 1
    if (r.B())
        flags |= 16;
    return flags;
}

// An object whose type has no case writes nothing at all, not even a common head.
void ObjectWriter::tableEntry() {
    switch (o.type) {
        case kLayer:
            return layer();
        case kStyle:
            return style();
        case kLtype:
            return ltype();
        case kView:
            return view();
        case kUcs:
            return ucs();
        case kVport:
            return vport();
        case kAppid:
            return appid();
        case kDimstyle:
            return dimstyle();
        case kBlockHeader:
            return blockHeader();
        default:
            return;
    }
}

namespace {

// Both subclass markers go after the owner handle (330) and before the name (2), so handlers call
// this between the two.
void entryHead(GroupBuffer& out, const char* subclass) {
    out.text(100, "AcDbSymbolTableRecord");
    out.text(100, subclass);
}

}  // namespace

// Off is not a flag in group 70: it is expressed as a negative colour in group 62. Frozen and
// locked states do go into the flags.
void ObjectWriter::layer() {
    std::string entry;
    int flags = entryCommon(entry);
    bool off = false;
    bool plot = true;
    int weight = -3;
    if (d.r2000()) {
        // From 2000 one short packs the states and the lineweight. For example 0x1B1 sets flag 1
        // through bit 1, makes the layer plottable through bit 16, and has weight index 0x1A0 >> 5
        // = 13, which the table turns into 60.
        const int values = r.BS();
        if (values & 1)
            flags |= 1;
        if (values & 4)
            flags |= 2;
        if (values & 8)
            flags |= 4;
        off = values & 2;
        plot = values & 16;
        static const int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
        const int index = (values & 0x3E0) >> 5;
        // The index has five bits, so 0 to 31. The table covers 0 to 23; 30 and 31 give the
        // special weights -2 and -3, and 24 to 29 fall back to -1.
        weight = index < 24 ? kWeights[index] : index == 30 ? -2 : index == 31 ? -3 : -1;
    } else {
        if (r.B())
            flags |= 1;
        r.B();  // "on": the files leave it clear; a layer that is off has a negative colour
        if (r.B())
            flags |= 2;
        if (r.B())
            flags |= 4;
    }
    const Color layerColor = cmc();
    int color = layerColor.index;
    const int64_t rgb = layerColor.rgb;
    // A stored colour of -7 becomes off with colour 7. Taking the absolute value first means the
    // sign is applied only once below, even when the off bit was set as well.
    if (color < 0) {
        off = true;
        color = -color;
    }
    // The handles follow one another as xref block, plot style, material, linetype, the middle two
    // depending on the version. Leaving out a read would make the linetype pick up another
    // object's handle.
    H();  // xref block
    uint64_t plotStyle = 0, material = 0;
    if (d.r2000())
        plotStyle = H();
    if (d.r2007())
        material = H();
    const uint64_t linetype = H();
    d.writeCommon(o, "LAYER");
    out.handle(330, o.owner);
    entryHead(out, "AcDbLayerTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    out.integer(62, off ? -color : color);
    // A negative rgb means the layer has no true colour, so group 420 is left out and the index in
    // 62 stands alone.
    if (rgb >= 0)
        out.integer(420, rgb);
    // A null linetype handle has no name to look up, hence the fixed default.
    out.text(6, linetype ? d.nameOf(linetype) : std::string("Continuous"));
    if (d.r2000()) {
        if (!plot)
            out.integer(290, 0);
        out.integer(370, weight);
        out.handle(390, plotStyle);
    }
    if (material)
        out.handle(347, material);
}

void ObjectWriter::style() {
    std::string entry;
    int flags = entryCommon(entry);
    if (r.B())
        flags |= 1;  // a shape file
    if (r.B())
        flags |= 4;  // vertical text
    // Declarators in one declaration are evaluated left to right, so this reads height, width,
    // oblique in stored order. Moving the reads into the arguments of a single call would leave
    // their order unspecified.
    const double height = r.BD(), width = r.BD(), oblique = r.BD();
    const int generation = r.RC();
    const double last = r.BD();
    const std::string font = T(), bigFont = T();
    d.writeCommon(o, "STYLE");
    out.handle(330, o.owner);
    entryHead(out, "AcDbTextStyleTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    out.real(40, height);
    out.real(41, width);
    out.real(50, oblique);
    out.integer(71, generation);
    out.real(42, last);
    out.text(3, font);
    out.text(4, bigFont);
}

// Works in two passes: the dash data comes from the data stream first, and the style handle of
// each dash is fetched later, while the dashes are being written.
void ObjectWriter::ltype() {
    std::string entry;
    const int flags = entryCommon(entry);
    const std::string description = T();
    const double length = r.BD();
    const int alignment = r.RC();
    const int count = r.RC();
    struct Dash {
        double length, x, y, scale, rotation;
        int shape, flags;
    };
    std::vector<Dash> dashes(static_cast<size_t>(count));
    bool anyText = false;
    for (Dash& dash : dashes) {
        dash.length = r.BD();
        dash.shape = r.BS();
        dash.x = r.RD();
        dash.y = r.RD();
        dash.scale = r.BD();
        dash.rotation = r.BD();
        dash.flags = r.BS();
        anyText = anyText || (dash.flags & 2);
    }
    // The texts of text dashes, in an area of 256 bytes (512 from 2007, when there are any).
    std::vector<uint8_t> area;
    // Before 2007 the area is present even when no dash has text, so it must be consumed
    // regardless. From 2007 it exists only if some dash has flag 2, which is why all dashes are
    // read first.
    if (!d.r2007() || anyText) {
        area.resize(d.r2007() ? 512 : 256);
        r.bytes(area.data(), area.size());
    }
    H();  // xref block
    d.writeCommon(o, "LTYPE");
    out.handle(330, o.owner);
    entryHead(out, "AcDbLinetypeTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    out.text(3, description);
    // A zero alignment is written as 65, the character code of 'A'.
    out.integer(72, alignment ? alignment : 65);
    out.integer(73, count);
    out.real(40, length);
    for (const Dash& dash : dashes) {
        // There is one handle per dash, plain dashes included. It has to be read before the flag
        // test, or the styles of later dashes would shift.
        const uint64_t styleHandle = H();
        out.real(49, dash.length);
        out.integer(74, dash.flags);
        // Flag 2 marks a text dash and flag 4 a shape dash; a plain dash has neither and gets only
        // groups 49 and 74.
        if (dash.flags & 6) {
            // For a text dash the shape field is not a shape number but the byte offset of its
            // string in the area, so 75 is written as 0.
            out.integer(75, (dash.flags & 2) ? 0 : dash.shape);
            out.handle(340, styleHandle);
            out.real(46, dash.scale);
            out.real(50, dash.rotation);
            out.real(44, dash.x);
            out.real(45, dash.y);
            if ((dash.flags & 2) && !area.empty()) {
                std::string s;
                const size_t at = size_t(dash.shape);
                if (d.r2007()) {
                    std::vector<uint16_t> units;
                    // Units are two bytes, low byte first, and end at a zero unit: 41 00 42 00 00
                    // 00 gives "AB". The offset counts bytes here too, not units.
                    for (size_t i = at; i + 1 < area.size(); i += 2) {
                        const uint16_t u = uint16_t(area[i] | area[i + 1] << 8);
                        if (!u)
                            break;
                        units.push_back(u);
                    }
                    TextDecoder::fromUtf16(units.data(), units.size(), s);
                } else {
                    size_t end = at;
                    while (end < area.size() && area[end])
                        ++end;
                    // An offset at or beyond the end of the area leaves the string empty; group 9
                    // is still written.
                    if (at < area.size())
                        d.m_text->fromCodePage(area.data() + at, end - at, s);
                }
                out.text(9, s);
            }
        }
    }
}

// What a VIEW and a VPORT begin with: the view's size, centre, direction and clipping, its
// mode and render mode, and from 2007 its lighting (read past).
ObjectWriter::ViewGeometry ObjectWriter::viewGeometry() {
    ViewGeometry g;
    g.height = r.BD();
    g.width = r.BD();
    g.center = r.RD2();
    g.target = r.BD3();
    g.direction = r.BD3();
    g.twist = r.BD();
    g.lens = r.BD();
    g.front = r.BD();
    g.back = r.BD();
    // The first bit read is the lowest: 1, 0, 1, 0 gives mode 5.
    for (int i = 0; i < 4; ++i)
        g.mode |= r.B() << i;
    if (d.r2000())
        g.render = r.RC();
    // Nothing keeps these values, but the caller's own fields come straight after them, so the
    // reads cannot be dropped.
    if (d.r2007()) {
        r.B();
        r.RC();
        r.BD();
        r.BD();
        cmc();  // ambient colour
    }
    return g;
}

void ObjectWriter::view() {
    std::string entry;
    int flags = entryCommon(entry);
    const ViewGeometry g = viewGeometry();
    const double height = g.height, width = g.width, twist = g.twist, lens = g.lens,
                 front = g.front, back = g.back;
    const Point3 center = g.center, target = g.target, direction = g.direction;
    const int mode = g.mode, render = g.render;
    // Flag 1 in group 70 marks a paper space view.
    if (r.B())
        flags |= 1;
    bool ucs = false;
    Point3 origin, xdir, ydir;
    double elevation = 0;
    int ortho = 0;
    if (d.r2000()) {
        // The UCS fields are stored only when this bit is set; reading them unconditionally would
        // consume whatever follows.
        ucs = r.B();
        if (ucs) {
            origin = r.BD3();
            xdir = r.BD3();
            ydir = r.BD3();
            elevation = r.BD();
            ortho = r.BS();
        }
    }
    d.writeCommon(o, "VIEW");
    out.handle(330, o.owner);
    entryHead(out, "AcDbViewTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    out.real(40, height);
    out.point2(10, center.x, center.y);
    out.real(41, width);
    pt(11, direction);
    pt(12, target);
    out.real(42, lens);
    out.real(43, front);
    out.real(44, back);
    out.real(50, twist);
    out.integer(71, mode);
    if (d.r2000()) {
        out.integer(281, render);
        // Written even when 0, so a reader of the DXF knows that no UCS groups follow.
        out.integer(72, ucs);
        if (ucs) {
            pt(110, origin);
            pt(111, xdir);
            pt(112, ydir);
            out.integer(79, ortho);
            out.real(146, elevation);
        }
    }
}

void ObjectWriter::ucs() {
    std::string entry;
    const int flags = entryCommon(entry);
    const Point3 origin = r.BD3(), xdir = r.BD3(), ydir = r.BD3();
    double elevation = 0;
    int view = 0;
    if (d.r2000()) {
        // Releases before 2000 store just the origin and the two axes, so 79 and 146 are left out
        // for them below.
        elevation = r.BD();
        view = r.BS();
        r.BS();
    }
    d.writeCommon(o, "UCS");
    out.handle(330, o.owner);
    entryHead(out, "AcDbUCSTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    pt(10, origin);
    pt(11, xdir);
    pt(12, ydir);
    if (d.r2000()) {
        out.integer(79, view);
        out.real(146, elevation);
    }
}

void ObjectWriter::vport() {
    std::string entry;
    const int flags = entryCommon(entry);
    const ViewGeometry g = viewGeometry();
    // The second size value of the shared geometry is the view's width, named aspect here because
    // group 41 is derived from it.
    const double height = g.height, aspect = g.width, twist = g.twist, lens = g.lens,
                 front = g.front, back = g.back;
    const Point3 center = g.center, target = g.target, direction = g.direction;
    int mode = g.mode;
    const int render = g.render;
    const Point3 lower = r.RD2(), upper = r.RD2();
    if (r.B())
        mode |= 8;
    const int zoom = r.BS();
    const int fast = r.B();
    const int icon = r.BB();
    const int grid = r.B();
    const Point3 gridSpacing = r.RD2();
    const int snap = r.B();
    const int snapStyle = r.B();
    const int isopair = r.BS();
    const double snapRotation = r.BD();
    const Point3 snapBase = r.RD2(), snapSpacing = r.RD2();
    Point3 origin, xdir{1, 0, 0}, ydir{0, 1, 0};
    double elevation = 0;
    int ortho = 0, perViewport = 0;
    if (d.r2000()) {
        r.B();
        perViewport = r.B();
        origin = r.BD3();
        xdir = r.BD3();
        ydir = r.BD3();
        elevation = r.BD();
        ortho = r.BS();
    }
    int gridFlags = 0, gridMajor = 0;
    if (d.r2007()) {
        gridFlags = r.BS();
        gridMajor = r.BS();
    }
    // Groups go out by DXF code, not in reading order: grid is read before snap, yet snap (75) is
    // written before grid (76).
    d.writeCommon(o, "VPORT");
    out.handle(330, o.owner);
    entryHead(out, "AcDbViewportTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    pt2(10, lower);
    pt2(11, upper);
    pt2(12, center);
    pt2(13, snapBase);
    pt2(14, snapSpacing);
    pt2(15, gridSpacing);
    pt(16, direction);
    pt(17, target);
    out.real(40, height);
    // DXF wants the ratio of width to height: width 20 and height 10 give 2. With a zero height
    // the width is written unchanged, which avoids a division by zero.
    out.real(41, height != 0 ? aspect / height : aspect);
    out.real(42, lens);
    out.real(43, front);
    out.real(44, back);
    out.real(50, snapRotation);
    out.real(51, twist);
    out.integer(71, mode);
    out.integer(72, zoom);
    out.integer(73, fast);
    out.integer(74, icon);
    out.integer(75, snap);
    out.integer(76, grid);
    out.integer(77, snapStyle);
    out.integer(78, isopair);
    if (d.r2000()) {
        out.integer(281, render);
        out.integer(65, perViewport);
        pt(110, origin);
        pt(111, xdir);
        pt(112, ydir);
        out.integer(79, ortho);
        out.real(146, elevation);
    }
    if (d.r2007()) {
        out.integer(60, gridFlags);
        out.integer(61, gridMajor);
    }
}

void ObjectWriter::appid() {
    std::string entry;
    const int flags = entryCommon(entry);
    r.RC();
    d.writeCommon(o, "APPID");
    out.handle(330, o.owner);
    entryHead(out, "AcDbRegAppTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
}

void ObjectWriter::dimstyle() {
    std::string entry;
    const int flags = entryCommon(entry);
    // Read in the DWG order, then written as DXF lists them (by code).
    GroupBuffer values(out.budget());
    // Each helper reads one value of its kind and files it under the given code, so the calls
    // below spell out the stored layout and their order must not be tidied.
    auto bit = [&](int code) { values.integer(code, r.B()); };
    auto bs = [&](int code) { values.integer(code, r.BS()); };
    auto rc = [&](int code) { values.integer(code, r.RC()); };
    auto bd = [&](int code) { values.real(code, r.BD()); };
    auto txt = [&](int code) { values.text(code, T()); };
    auto color = [&](int code) { values.integer(code, cmc().index); };
    // The two layouts differ in order and in type: here 77 and 171 are bytes and the texts follow
    // the numbers, while later releases store them as shorts and put the texts first.
    if (d.r13_14()) {
        for (int code : {71, 72, 73, 74, 75, 76, 170, 172, 173, 174, 175})
            bit(code);
        rc(171);
        rc(78);
        bit(281);
        bit(282);
        rc(283);
        rc(280);
        rc(287);
        bit(288);
        rc(284);
        rc(285);
        rc(286);
        rc(77);
        for (int code : {270, 275, 271, 272, 273, 274})
            bs(code);
        for (int code :
             {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145, 146, 147})
            bd(code);
        for (int code : {3, 4, 5, 6, 7})
            txt(code);
        bs(176);
        bs(177);
        bs(178);
    } else {
        txt(3);
        txt(4);
        for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48})
            bd(code);
        if (d.r2007()) {
            bd(49);
            bd(50);
            bs(69);
            color(70);
        }
        for (int code : {71, 72, 73, 74, 75, 76})
            bit(code);
        bs(77);
        bs(78);
        bs(79);
        if (d.r2007())
            bs(90);
        for (int code : {140, 141, 142, 143, 144, 145, 146, 147, 148})
            bd(code);
        bit(170);
        bs(171);
        bit(172);
        bit(173);
        bit(174);
        bit(175);
        color(176);
        color(177);
        color(178);
        for (int code : {179, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280})
            bs(code);
        bit(281);
        bit(282);
        bs(283);
        bs(284);
        bs(285);
        bs(286);
        bit(288);
        bs(289);
        if (d.r2007())
            bit(290);
        if (d.r2010()) {
            bit(294);
            // Two pairs of number and text are consumed without being filed under a code.
            r.BD();
            T();
            r.BD();
            T();
        }
        bs(371);
        bs(372);
    }
    r.B();
    H();  // xref block
    // Handles come after all data fields and after the xref block. From 2000 four more follow, and
    // from 2007 another three.
    values.handle(340, H());
    if (d.r2000())
        for (int code : {341, 342, 343, 344})
            values.handle(code, H());
    if (d.r2007())
        for (int code : {345, 346, 347})
            values.handle(code, H());
    // A DIMSTYLE entry carries its own handle under 105 instead of 5, because 5 is a dimension
    // variable in this table.
    d.writeCommon(o, "DIMSTYLE", 105);
    out.handle(330, o.owner);
    entryHead(out, "AcDbDimStyleTableRecord");
    out.text(2, entry);
    out.integer(70, flags);
    std::vector<size_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices rather than the groups themselves, and keeps reading order among equal codes.
    // For example 371 and 372 are read before the handles 340 to 344 but are written after them.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return values.codeAt(a) < values.codeAt(b); });
    for (const size_t i : order) {
        // Null handles are stored as the text "0"; they are dropped so that no reference to a
        // missing object is written.
        if (values.codeAt(i) >= 340 && values.codeAt(i) <= 347 && values.textAt(i) == "0")
            continue;
        out.append(values, i, i + 1);
    }
}

// Reads the whole record without writing anything, so its result can serve both the BLOCK_RECORD
// entry and the BLOCK entity.
BlockRecordInfo ObjectWriter::blockRecord() {
    BlockRecordInfo info;
    info.flags = entryCommon(info.name);
    // Paper space blocks of layouts other than the active one are numbered in DXF.
    const auto renamed = d.m_names.find(o.handle);
    if (renamed != d.m_names.end())
        info.name = renamed->second;
    if (r.B())
        info.flags |= 1;
    if (r.B())
        info.flags |= 2;
    const bool xref = r.B();
    const bool overlaid = r.B();
    if (xref)
        info.flags |= 4;
    if (overlaid)
        info.flags |= 8;
    if (d.r2000())
        r.B();  // loaded
    int32_t owned = 0;
    // Only the count is stored here; the handles it refers to are read further down, after those
    // of the xref block and the BLOCK entity.
    if (d.r2004())
        owned = r.BL();
    info.base = r.BD3();
    info.xrefPath = T();
    int inserts = 0;
    if (d.r2000()) {
        // Non-zero bytes are counted up to a zero byte: 1, 1, 0 gives two inserts, and as many
        // handles are skipped before the layout. The overrun test ends the loop on truncated data.
        while (r.RC() && !r.overrun())
            ++inserts;
        info.description = T();
        const int32_t preview = r.BL();
        // The preview size is in bytes but positions are in bits, so 100 bytes advance the reader
        // by 800. A negative size, or one beyond the remaining data, marks the reader as failed
        // instead of seeking.
        if (preview > 0 && size_t(preview) * 8 <= r.bitsLeft())
            r.seek(r.pos() + size_t(preview) * 8);
        else if (preview)
            r.fail();
    }
    if (d.r2007()) {
        info.units = r.BS();
        info.explodable = r.B();
        info.scalable = r.RC();
    }
    H();  // xref block
    info.block = H();
    // Before 2004 the contents are given by their first and last entity, and external references
    // have neither handle. From 2004 each owned object is listed instead.
    if (!d.r2004() && !xref && !overlaid) {
        info.first = H();
        info.last = H();
    }
    if (d.r2004()) {
        // A handle takes at least 8 bits, so with 80 bits left no more than 10 can follow. A
        // larger or negative count is treated as 0, before it can cause a huge reservation.
        if (owned < 0 || size_t(owned) > h.bitsLeft() / 8)
            owned = 0;
        info.owned.reserve(size_t(owned));
        for (int32_t i = 0; i < owned; ++i)
            info.owned.push_back(H());
    }
    info.endBlock = H();
    if (d.r2000()) {
        // These insert handles are passed over only to reach the layout handle behind them.
        for (int i = 0; i < inserts && !h.overrun(); ++i)
            H();
        info.layout = H();
    }
    return info;
}

void ObjectWriter::blockHeader() {
    const BlockRecordInfo info = blockRecord();
    d.writeCommon(o, "BLOCK_RECORD");
    out.handle(330, o.owner);
    entryHead(out, "AcDbBlockTableRecord");
    out.text(2, info.name);
    if (d.r2000())
        out.handle(340, info.layout);
    if (d.r2007()) {
        out.integer(70, info.units);
        out.integer(280, info.explodable);
        out.integer(281, info.scalable);
    }
}

// Takes the result of blockRecord, since the entity itself supplies only a name, used when the
// record's is empty.
void ObjectWriter::block(const BlockRecordInfo& info) {
    const std::string blockName = T();
    begin("BLOCK");
    sub("AcDbBlockBegin");
    out.text(2, info.name.empty() ? blockName : info.name);
    // Drops the 64 reference flag, which belongs to table entries: 66 becomes 2.
    out.integer(70, info.flags & ~64);
    pt(10, info.base);
    out.text(3, info.name.empty() ? blockName : info.name);
    out.text(1, info.xrefPath);
    if (!info.description.empty())
        out.text(4, info.description);
}

}  // namespace cad::dwg
