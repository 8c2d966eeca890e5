// Entities: their bit fields in the DWG order, their groups in the DXF order.

#include <cmath>
#include <functional>

#include "cadeditor/document/EntityColor.h"
#include "cadeditor/formats/dwg/FitSpline.h"
#include "cadeditor/formats/dwg/ObjectTypes.h"
#include "cadeditor/formats/dwg/ObjectWriter.h"
#include "cadeditor/formats/dwg/TextDecoder.h"

namespace cad::dwg {

// Picks the method that reads and writes the entity. Numbers below 500 are fixed by the format and
// go to the switch; from 500 on the number refers to the file's own classes, so the class's DXF
// name decides. The methods read their fields in file order and leave their groups in out. The
// order of the reads is part of the format: a field read too much or too little garbles those
// after it.
void ObjectWriter::entity() {
    const int type = o.type;
    if (type >= 500) {
        const ClassInfo* c = d.classOf(type);
        // An empty name stands for a number without a class; name.empty() below then ends the
        // method with nothing written.
        const std::string_view name = c ? std::string_view(c->dxfName) : std::string_view();
        // A kind with a fixed number can also come under a class number, depending on the file;
        // this brings both to one reader.
        const int fixed = fixedTypeOfClass(name);
        if (fixed == kLwpolyline)
            return lwpolyline();
        if (fixed == kHatch)
            return hatch();
        if (fixed == kOle2Frame)
            return ole2frame();
        if (name == "IMAGE" || name == "WIPEOUT")
            return image(name);
        if (name == "MULTILEADER")
            return multileader();
        if (name == "ACAD_TABLE")
            return table();
        if (name == "LIGHT")
            return light();
        if (name == "ARC_DIMENSION")
            return dimension();
        if (name == "HELIX")
            return helix();
        if (name == "MESH")
            return mesh();
        if (name.empty())
            return;
        return genericEntity(name);
    }
    switch (type) {
        case kText:
            return text(false, false);
        case kAttrib:
            return text(true, false);
        case kAttdef:
            return text(false, true);
        case kInsert:
            return insert(false);
        case kMinsert:
            return insert(true);
        case kVertex2d:
        case kVertex3d:
        case kVertexMesh:
        case kVertexPface:
        case kVertexPfaceFace:
            return vertex();
        case kPolyline2d:
        case kPolyline3d:
        case kPolylinePface:
        case kPolylineMesh:
            return polyline();
        case kArc:
            return arc();
        case kCircle:
            return circle();
        case kLine:
            return line();
        case kDimOrdinate:
        case kDimLinear:
        case kDimAligned:
        case kDimAng3Pt:
        case kDimAng2Ln:
        case kDimRadius:
        case kDimDiameter:
            return dimension();
        case kPoint:
            return point();
        case k3dFace:
            return face3d();
        case kSolid:
            return solidTrace("SOLID");
        case kTrace:
            return solidTrace("TRACE");
        case kShape:
            return shape();
        case kViewport:
            return viewport();
        case kEllipse:
            return ellipse();
        case kSpline:
            return spline();
        case kRegion:
            return acis("REGION");
        case k3dSolid:
            return acis("3DSOLID");
        case kBody:
            return acis("BODY");
        case kRay:
            return ray("RAY");
        case kXline:
            return ray("XLINE");
        case kMtext:
            return mtext();
        case kLeader:
            return leader();
        case kTolerance:
            return tolerance();
        case kMline:
            return mline();
        case kLwpolyline:
            return lwpolyline();
        case kHatch:
            return hatch();
        case kOle2Frame:
            return ole2frame();
        case kSeqend:
            begin("SEQEND");
            return;
        case kProxyEntity:
            return proxyEntity();
        default:
            return;
    }
}

// Stands in for a class that has no reader here. The header and the class's subclass marker are
// written and the entity's own fields are left unread, so the output shows that the entity is
// there but not what it holds.
void ObjectWriter::genericEntity(std::string_view name) {
    begin(name);
    // The name has to be longer than the four characters of a bare "AcDb"; an empty or shorter one
    // gives no marker.
    if (const ClassInfo* c = d.classOf(o.type); c && c->cppName.size() > 4)
        sub(c->cppName);
}

// A proxy's stored data isn't read. The output holds the header, the marker and one constant
// group.
void ObjectWriter::proxyEntity() {
    begin("ACAD_PROXY_ENTITY");
    sub("AcDbProxyEntity");
    out.integer(90, 498);
}

// Reads and writes TEXT, ATTRIB and ATTDEF, which share their first part: attrib and attdef choose
// the tail, and both false means plain text. R13 and R14 store all the fields of the first part;
// from 2000 a flag byte tells which ones are absent, and those keep the values set at the top,
// such as a width of 1. The text groups are written first, then the attribute's own under a second
// marker.
void ObjectWriter::text(bool attrib, bool attdef) {
    double elevation = 0, oblique = 0, rotation = 0, height = 0, width = 1, thickness = 0;
    Point3 insertion, alignment, normal{0, 0, 1};
    int generation = 0, halign = 0, valign = 0;
    std::string value;
    if (d.r13_14()) {
        elevation = r.BD();
        insertion = r.RD2();
        alignment = r.RD2();
        normal = r.BD3();
        thickness = r.BD();
        oblique = r.BD();
        rotation = r.BD();
        height = r.BD();
        width = r.BD();
        value = T();
        generation = r.BS();
        halign = r.BS();
        valign = r.BS();
    } else {
        // A set bit means the field is left out: 1 elevation, 2 alignment point, 4 oblique, 8
        // rotation, 16 width, 32 generation, 64 horizontal and 128 vertical alignment. With flags
        // 0xFD the alignment point is the one optional field stored.
        const int flags = r.RC();
        if (!(flags & 1))
            elevation = r.RD();
        insertion = r.RD2();
        if (!(flags & 2)) {
            // Coded against the insertion point, so that has to be read first; a coordinate equal
            // to it costs two bits.
            alignment.x = r.DD(insertion.x);
            alignment.y = r.DD(insertion.y);
        }
        normal = r.BE(true);
        thickness = r.BT(true);
        if (!(flags & 4))
            oblique = r.RD();
        if (!(flags & 8))
            rotation = r.RD();
        height = r.RD();
        if (!(flags & 16))
            width = r.RD();
        value = T();
        if (!(flags & 32))
            generation = r.BS();
        if (!(flags & 64))
            halign = r.BS();
        if (!(flags & 128))
            valign = r.BS();
    }
    insertion.z = alignment.z = elevation;
    int version = 0, fieldLength = 0, attrFlags = 0, lock = 0;
    std::string tag, prompt;
    if (attrib || attdef) {
        if (d.r2010())
            version = r.RC();
        if (d.r2018()) {
            const int kind = r.RC();
            (void)kind;  // multi-line attributes carry an MTEXT here, not read
        }
        tag = T();
        fieldLength = r.BS();
        attrFlags = r.RC();
        if (d.r2007())
            lock = r.B();
        if (attdef) {
            if (d.r2010())
                r.RC();
            prompt = T();
        }
    }
    const uint64_t style = H();
    begin(attrib ? "ATTRIB" : attdef ? "ATTDEF" : "TEXT");
    sub("AcDbText");
    thickness != 0 ? out.real(39, thickness) : void();
    pt(10, insertion);
    out.real(40, height);
    out.text(1, value);
    if (rotation != 0)
        out.real(50, rotation * 180 / M_PI);
    if (width != 1)
        out.real(41, width);
    if (oblique != 0)
        out.real(51, oblique * 180 / M_PI);
    name(7, style);
    if (generation)
        out.integer(71, generation);
    if (halign)
        out.integer(72, halign);
    // Left-aligned text on its baseline, with both values 0, is placed by the insertion point
    // alone; for other alignments point 11 matters and is written.
    if (halign || valign)
        pt(11, alignment);
    extrusion(normal);
    if (attrib) {
        sub("AcDbAttribute");
        // Code 280 can come twice in an attribute: the version here, right after the marker, and
        // the lock flag last. Their order tells them apart, so it must stay.
        if (d.r2010())
            out.integer(280, version);
        out.text(2, tag);
        out.integer(70, attrFlags);
        if (fieldLength)
            out.integer(73, fieldLength);
        if (valign)
            out.integer(74, valign);
        if (lock)
            out.integer(280, lock);
    } else if (attdef) {
        sub("AcDbAttributeDefinition");
        if (d.r2010())
            out.integer(280, version);
        out.text(3, prompt);
        out.text(2, tag);
        out.integer(70, attrFlags);
        if (fieldLength)
            out.integer(73, fieldLength);
        if (valign)
            out.integer(74, valign);
        if (lock)
            out.integer(280, lock);
    } else {
        // TEXT repeats its marker before the vertical alignment, which is 73 here but 74 for
        // attributes, where 73 is the field length. The marker is written even when no 73 follows.
        sub("AcDbText");
        if (valign)
            out.integer(73, valign);
    }
}

// Sets the member children to the handles of the entities that belong to this one, attributes for
// a block reference and vertices for a polyline, with the SEQEND last, and keeps that one in
// seqendHandle too. From 2004 the caller has read the whole list; before that it has the first and
// last handle, and the chain is walked here. insert() and polyline() call it before they write.
void ObjectWriter::seqendChildren(uint64_t first, uint64_t last, const std::vector<uint64_t>& owned,
                                  uint64_t seqend) {
    if (d.r2004()) {
        children = owned;
    } else if (first) {
        // R13 to 2000: the children follow each other from the first to the last. A child has
        // one owner: one met before ends the list, so lists that loop or that several owners
        // share are walked once.
        uint64_t at = first;
        // insert() gives false for a handle already in the set, so a chain that points back to
        // itself ends here. A null handle ends it too.
        while (at && d.m_ownedChained.insert(at).second) {
            Object c;
            if (!d.open(at, c))
                break;
            // A block reference takes attributes, a polyline takes vertices. The range test relies
            // on the vertex type numbers lying next to each other. An object of another type means
            // the chain has left its owner, and the walk stops before adding it.
            const bool child = o.type == kInsert || o.type == kMinsert
                                   ? c.type == kAttrib
                                   : (c.type >= kVertex2d && c.type <= kVertexPfaceFace);
            if (!child)
                break;
            children.push_back(at);
            if (at == last)
                break;
            // An object without links of its own is followed by the next handle in the object map,
            // otherwise by the one it names.
            at = c.noLinks ? d.nextInMap(at) : c.next;
        }
    }
    if (seqend)
        children.push_back(seqend);
    seqendHandle = seqend;
}

// The placement a block reference (INSERT, MINSERT, ACAD_TABLE) begins with: from 2000 the
// scale is coded by how many of its factors are 1 or equal.
ObjectWriter::Placement ObjectWriter::placement() {
    Placement p;
    p.at = r.BD3();
    if (d.r13_14()) {
        p.scale = r.BD3();
    } else {
        // The two bits choose the form. 3 stores nothing and leaves the scale as Placement sets it
        // up; 1 stores y and z, coded against 1; 2 stores one value for all three; 0 stores x in
        // full, with y and z coded against it. A scale of 2, 2, 5 in form 0 takes a full double
        // for x, two bits for y and more for z.
        switch (r.BB()) {
            case 3:
                break;
            case 1:
                p.scale.y = r.DD(1);
                p.scale.z = r.DD(1);
                break;
            case 2:
                p.scale.x = p.scale.y = p.scale.z = r.RD();
                break;
            default:
                p.scale.x = r.RD();
                p.scale.y = r.DD(p.scale.x);
                p.scale.z = r.DD(p.scale.x);
                break;
        }
    }
    p.rotation = r.BD();
    p.normal = r.BD3();
    p.attribs = r.B();
    // The number of owned attributes is stored only when there are some, and only from 2004; older
    // files give the first and last handle instead.
    if (d.r2004() && p.attribs)
        p.owned = r.BL();
    return p;
}

// INSERT and MINSERT share one reader: a MINSERT adds the grid of columns and rows, and is written
// as an INSERT with another marker and the four grid groups. Handles are read in file order, the
// block, then the attributes, then the SEQEND, before the first group goes out.
void ObjectWriter::insert(bool minsert) {
    const Placement place = placement();
    const Point3 at = place.at, scale = place.scale, normal = place.normal;
    const double rotation = place.rotation;
    const bool attribs = place.attribs;
    int32_t owned = place.owned;
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    if (minsert) {
        columns = r.BS();
        rows = r.BS();
        columnSpacing = r.BD();
        rowSpacing = r.BD();
    }
    const uint64_t block = H();
    uint64_t first = 0, last = 0, seqend = 0;
    std::vector<uint64_t> ownedHandles;
    if (attribs) {
        if (d.r2004()) {
            // A handle takes at least 8 bits, so 80 bits left allow for 10 handles. A larger or
            // negative count is taken as 0.
            if (owned < 0 || size_t(owned) > h.bitsLeft() / 8)
                owned = 0;
            for (int32_t i = 0; i < owned; ++i)
                ownedHandles.push_back(H());
        } else {
            first = H();
            last = H();
        }
        seqend = H();
        seqendChildren(first, last, ownedHandles, seqend);
    }
    begin("INSERT");
    sub(minsert ? "AcDbMInsertBlock" : "AcDbBlockReference");
    if (attribs)
        out.integer(66, 1);
    name(2, block);
    pt(10, at);
    // Scale factors of 1 and a rotation of 0 are the DXF defaults, so a reader gets the same
    // placement without them.
    if (scale.x != 1)
        out.real(41, scale.x);
    if (scale.y != 1)
        out.real(42, scale.y);
    if (scale.z != 1)
        out.real(43, scale.z);
    if (rotation != 0)
        out.real(50, rotation * 180 / M_PI);
    if (minsert) {
        out.integer(70, columns);
        out.integer(71, rows);
        out.real(44, columnSpacing);
        out.real(45, rowSpacing);
    }
    extrusion(normal);
}

// ACAD_TABLE: a block reference to the table's picture, then until 2007 the table itself:
// its rows and columns and every cell with its content and overrides, as the DXF file has
// them (from 2007 a cell's content is a value with its type). From 2010 the table's data is
// kept in the form of its TABLECONTENT, not decoded here: the block reference is written.
void ObjectWriter::table() {
    const Placement place = placement();
    const Point3 at = place.at, scale = place.scale, normal = place.normal;
    const double rotation = place.rotation;
    const bool attribs = place.attribs;
    const uint64_t block = H();
    if (attribs) {
        if (d.r2004()) {
            // owned attributes are not kept by tables
        } else {
            H();
            H();
        }
        H();  // SEQEND
    }
    begin("ACAD_TABLE");
    sub("AcDbBlockReference");
    name(2, block);
    pt(10, at);
    if (scale.x != 1)
        out.real(41, scale.x);
    if (scale.y != 1)
        out.real(42, scale.y);
    if (scale.z != 1)
        out.real(43, scale.z);
    if (rotation != 0)
        out.real(50, rotation * 180 / M_PI);
    extrusion(normal);
    sub("AcDbTable");
    if (d.r2010()) {
        out.handle(343, block);
        return;
    }
    auto color = [this] { return cmc(); };
    const int flags = r.BS();
    const Point3 direction = r.BD3();
    // A width or height takes at least 2 bits and a cell at least 16, which the test below uses.
    // The cell count is multiplied in 64 bits, so two large 32-bit values can't wrap to a small
    // product.
    const int32_t columns = r.BL(), rows = r.BL();
    // Every count is bounded by the bits left to read it from.
    if (columns < 0 || rows < 0 || uint64_t(columns) > r.bitsLeft() / 2 ||
        uint64_t(rows) > r.bitsLeft() / 2 || uint64_t(columns) * uint64_t(rows) > r.bitsLeft() / 16)
        return r.fail();
    std::vector<double> widths(static_cast<size_t>(columns)), heights(static_cast<size_t>(rows));
    for (double& w : widths)
        w = r.BD();
    for (double& v : heights)
        v = r.BD();
    const uint64_t style = H();
    // The cells come before the table's override flags in the file but after them in DXF, so their
    // groups wait in this buffer.
    GroupBuffer cells(out.budget());
    for (int64_t c = 0; c < int64_t(columns) * rows && !r.overrun(); ++c) {
        const int type = r.BS();
        const int cellFlags = r.RC();
        const int merged = r.B(), autofit = r.B();
        const int32_t mergedWidth = r.BL(), mergedHeight = r.BL();
        const double cellRotation = r.BD();
        std::string text;
        uint64_t blockHandle = 0;
        double blockScale = 1;
        std::vector<std::pair<uint64_t, std::string>> attdefs;
        if (type == 1) {
            if (!d.r2007())
                text = T();
        } else if (type == 2) {
            blockScale = r.BD();
            if (r.B()) {
                const int count = r.BS();
                for (int k = 0; k < count && !r.overrun(); ++k) {
                    r.BS();  // the attribute definition's index
                    // The handle isn't known yet: 0 holds its place until the cell's handles are
                    // read below, in the same order as these texts.
                    attdefs.push_back({0, T()});
                }
            }
        }
        uint32_t overrides = 0;
        int virtualEdge = 0;
        GroupBuffer overridden(out.budget());
        if (r.B()) {
            overrides = uint32_t(r.BL());
            virtualEdge = r.RC();
            if (overrides & 0x01)
                overridden.integer(170, r.BS());
            if (overrides & 0x02)
                overridden.integer(283, r.B());
            if (overrides & 0x04)
                overridden.integer(63, color().index);
            if (overrides & 0x08)
                overridden.integer(64, color().index);
            // Bit 0x10 has no value among these: it is the text style, a handle, read further down
            // with the cell's other handles.
            if (overrides & 0x20)
                overridden.real(140, r.BD());
            static const int kColors[] = {69, 65, 66, 68}, kWeights[] = {279, 275, 276, 278},
                             kVisible[] = {289, 285, 286, 288};
            // Each side takes its colour, weight and visibility together, in that order, before
            // the next side starts. The three bits of a side lie four places apart: side 2 has
            // 0x100, 0x1000 and 0x10000, which go to groups 66, 276 and 286.
            for (int side = 0; side < 4; ++side) {
                if (overrides & (0x40u << side))
                    overridden.integer(kColors[side], color().index);
                if (overrides & (0x400u << side))
                    overridden.integer(kWeights[side], r.BS());
                if (overrides & (0x4000u << side))
                    overridden.integer(kVisible[side], r.BS());
            }
        }
        // The cell's handles: its field or block, its attribute definitions, its text style.
        const uint64_t content = H();
        // What content refers to depends on the cell: the block of a block cell, the object of a
        // value of kind 64, or group 344 of a text cell before 2007.
        if (type == 2) {
            blockHandle = content;
            for (auto& attdef : attdefs)
                attdef.first = H();
        }
        uint64_t textStyle = 0;
        if (overrides & 0x10)
            textStyle = H();
        cells.integer(171, type);
        cells.integer(172, cellFlags);
        cells.integer(173, merged);
        cells.integer(174, autofit);
        cells.integer(175, mergedWidth);
        cells.integer(176, mergedHeight);
        cells.integer(d.r2007() ? 91 : 177, d.r2007() ? int64_t(overrides) : 0);
        cells.integer(178, virtualEdge);
        cells.real(145, cellRotation * 180 / M_PI);
        // The value of a cell from 2007 on, framed by CELL_VALUE and ACVALUE_END. Its kind decides
        // what follows: 1 a whole number, 2 a real, 64 the handle read above, 0 nothing, and other
        // kinds a run of bytes led by its size.
        if (d.r2007()) {
            cells.integer(92, r.BL());
            cells.text(301, "CELL_VALUE");
            cells.integer(93, r.BL());
            const int32_t kind = r.BL();
            cells.integer(90, kind);
            if (kind == 1) {
                cells.integer(91, r.BL());
            } else if (kind == 2) {
                cells.real(140, r.BD());
            } else if (kind == 64) {
                cells.handle(330, content);
            } else if (kind != 0) {
                const int32_t size = r.BL();
                // Checked before the vector is made, so a damaged size can't ask for more memory
                // than the bits left could fill.
                if (size < 0 || uint64_t(size) > r.bitsLeft() / 8)
                    return r.fail();
                std::vector<uint8_t> bytes(static_cast<size_t>(size));
                r.bytes(bytes.data(), bytes.size());
                if (kind == 4) {
                    std::vector<uint16_t> units;
                    // Two bytes make a UTF-16 unit, low byte first; an odd byte at the end is
                    // dropped. Zero units at the end are then removed: 41 00 00 00 gives "A".
                    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
                        units.push_back(uint16_t(bytes[k] | (bytes[k + 1] << 8)));
                    while (!units.empty() && units.back() == 0)
                        units.pop_back();
                    std::string value;
                    TextDecoder::fromUtf16(units.data(), units.size(), value);
                    cells.text(1, value);
                } else if (!bytes.empty()) {
                    cells.binary(310, bytes.data(), bytes.size());
                }
            }
            cells.integer(94, r.BL());
            cells.text(300, T());
            cells.text(302, T());
            cells.text(304, "ACVALUE_END");
        } else if (type == 1) {
            if (content)
                cells.handle(344, content);
            // Long texts in 250-character pieces, the last one in 1.
            size_t from = 0;
            while (text.size() - from > 250) {
                cells.text(2, text.substr(from, 250));
                from += 250;
            }
            cells.text(1, text.substr(from));
        }
        if (type == 2) {
            cells.handle(340, blockHandle);
            cells.real(144, blockScale);
            cells.integer(179, int(attdefs.size()));
            for (const auto& [handle, value] : attdefs) {
                cells.handle(331, handle);
                cells.text(300, value);
            }
        }
        if (textStyle)
            cells.text(7, d.nameOf(textStyle));
        cells.append(overridden, 0, overridden.size());
    }
    // Overrides of the whole table and of its borders: only their flags are kept (the values
    // behind them are read past).
    uint32_t tableOverrides = 0, borderColors = 0, borderWeights = 0, borderVisibility = 0;
    // The values are read in the order of their bits, as the file holds them. None is kept, but
    // leaving one out would put the border flags after them out of step. Bits 0x20000 to 0x80000
    // are handles and move the handle reader, not r.
    if (r.B()) {
        tableOverrides = uint32_t(r.BL());
        if (tableOverrides & 1)
            r.B();
        if (tableOverrides & 2)
            r.B();
        if (tableOverrides & 4)
            r.BS();
        if (tableOverrides & 8)
            r.BD();
        if (tableOverrides & 0x10)
            r.BD();
        for (uint32_t bit = 0x20; bit <= 0x80; bit <<= 1)
            if (tableOverrides & bit)
                color();
        for (uint32_t bit = 0x100; bit <= 0x400; bit <<= 1)
            if (tableOverrides & bit)
                r.B();
        for (uint32_t bit = 0x800; bit <= 0x2000; bit <<= 1)
            if (tableOverrides & bit)
                color();
        for (uint32_t bit = 0x4000; bit <= 0x10000; bit <<= 1)
            if (tableOverrides & bit)
                r.BS();
        for (uint32_t bit = 0x20000; bit <= 0x80000; bit <<= 1)
            if (tableOverrides & bit)
                H();
        for (uint32_t bit = 0x100000; bit <= 0x400000; bit <<= 1)
            if (tableOverrides & bit)
                r.BD();
    }
    // This block and the two after it have one shape: a bit, a mask, then a value for each bit set
    // among the mask's lowest 18. A mask of 5 has two values behind it.
    if (r.B()) {
        borderColors = uint32_t(r.BL());
        for (int bit = 0; bit < 18; ++bit)
            if (borderColors & (1u << bit))
                color();
    }
    if (r.B()) {
        borderWeights = uint32_t(r.BL());
        for (int bit = 0; bit < 18; ++bit)
            if (borderWeights & (1u << bit))
                r.BS();
    }
    if (r.B()) {
        borderVisibility = uint32_t(r.BL());
        for (int bit = 0; bit < 18; ++bit)
            if (borderVisibility & (1u << bit))
                r.BS();
    }
    out.handle(342, style);
    out.handle(343, block);
    pt(11, direction);
    out.integer(90, flags);
    out.integer(91, rows);
    out.integer(92, columns);
    out.integer(93, tableOverrides);
    out.integer(94, borderColors);
    out.integer(95, borderWeights);
    out.integer(96, borderVisibility);
    for (const double v : heights)
        out.real(141, v);
    for (const double w : widths)
        out.real(142, w);
    out.append(cells, 0, cells.size());
}

// LIGHT: a point, spot, distant or web light with its attenuation and shadows.
void ObjectWriter::light() {
    const int32_t version = r.BL();
    const std::string lightName = T();
    const int32_t type = r.BL();
    const int on = r.B();
    // cmc() moves the reader, so it is called once and both parts of the colour are taken from the
    // result.
    const Color color = cmc();
    const int index = color.index;
    const int64_t rgb = color.rgb;
    const int glyph = r.B();
    const double intensity = r.BD();
    const Point3 position = r.BD3(), target = r.BD3();
    const int32_t attenuation = r.BL();
    const int limits = r.B();
    const double start = r.BD(), end = r.BD();
    const double hotspot = r.BD(), falloff = r.BD();
    const int shadows = r.B();
    const int32_t shadowType = r.BL();
    const int mapSize = r.BS();
    const int softness = r.RC();
    begin("LIGHT");
    sub("AcDbLight");
    out.integer(90, version);
    out.text(1, lightName);
    out.integer(70, type);
    out.integer(290, on);
    if (d.r2004()) {
        out.integer(63, index);
        if (rgb >= 0)
            out.integer(421, rgb);
    } else {  // the 2000 files give the colour as a value with its method
        // Index 0 and 256 have codes of their own; index 7 gives 0xC3000007, which as a signed
        // 32-bit value is -1023410169.
        out.integer(90, int32_t(index == 0     ? 0xC1000000u
                                : index == 256 ? 0xC0000000u
                                               : 0xC3000000u | uint32_t(index & 0xFF)));
    }
    out.integer(291, glyph);
    out.real(40, intensity);
    pt(10, position);
    pt(11, target);
    out.integer(72, attenuation);
    out.integer(292, limits);
    out.real(41, start);
    out.real(42, end);
    out.real(50, hotspot * 180 / M_PI);
    out.real(51, falloff * 180 / M_PI);
    out.integer(293, shadows);
    out.integer(73, shadowType);
    out.integer(91, mapSize);
    out.integer(280, softness);
}

// Writes one vertex of a polyline; the type number tells which kind. A face record has four vertex
// numbers and no position, a 2D vertex has widths, bulge and tangent, and the other three kinds
// hold just flags and a point and differ in their marker.
void ObjectWriter::vertex() {
    begin("VERTEX");
    sub("AcDbVertex");
    if (o.type == kVertexPfaceFace) {
        int index[4];
        for (int& i : index)
            i = r.BS();
        sub("AcDbFaceRecord");
        // A face record has no position, so zeros fill group 10; 128 marks the vertex as a face
        // record.
        out.point(10, 0, 0, 0);
        out.integer(70, 128);
        // The fourth number is 0 for a triangle and is then left out: 1, 2, 3, 0 gives 71, 72 and
        // 73. Negative numbers, which mark a hidden edge, pass the test.
        for (int i = 0; i < 4; ++i)
            if (index[i] || i < 3)
                out.integer(71 + i, index[i]);
        return;
    }
    const int flags = r.RC();
    const Point3 p = r.BD3();
    if (o.type == kVertex2d) {
        double start = r.BD();
        double end = start;
        // A negative start width is the short form for two equal widths, and no end width follows:
        // -0.5 gives 0.5 for both.
        if (start < 0)
            start = end = -start;
        else
            end = r.BD();
        const double bulge = r.BD();
        int64_t id = 0;
        if (d.r2010())
            id = r.BL();
        const double tangent = r.BD();
        sub("AcDb2dVertex");
        pt(10, p);
        if (start != 0)
            out.real(40, start);
        if (end != 0)
            out.real(41, end);
        if (bulge != 0)
            out.real(42, bulge);
        if (id)
            out.integer(91, id);
        out.integer(70, flags);
        // The tangent is stored in each 2D vertex, but flag 2 says whether it counts.
        if (flags & 2)
            out.real(50, tangent * 180 / M_PI);
        return;
    }
    if (o.type == kVertex3d)
        sub("AcDb3dPolylineVertex");
    else if (o.type == kVertexMesh)
        sub("AcDbPolygonMeshVertex");
    else
        sub("AcDbPolyFaceMeshVertex");
    pt(10, p);
    out.integer(70, flags);
}

// Reads the header of the four polyline kinds and brings them to one POLYLINE with DXF's flags.
// The switch reads what differs; after it come the handles of the vertices and the SEQEND, which
// seqendChildren() turns into children. The vertices themselves are written by vertex(), as
// entities of their own.
void ObjectWriter::polyline() {
    int flags = 0, curve = 0, m = 0, n = 0, mDensity = 0, nDensity = 0;
    double startWidth = 0, endWidth = 0, thick = 0, elevation = 0;
    Point3 normal{0, 0, 1};
    const char* subclass = "AcDb2dPolyline";
    switch (o.type) {
        case kPolyline2d:
            flags = r.BS();
            curve = r.BS();
            startWidth = r.BD();
            endWidth = r.BD();
            thick = r.BT(d.r2000());
            elevation = r.BD();
            normal = r.BE(d.r2000());
            break;
        case kPolyline3d: {
            const int splineFlags = r.RC();
            const int closed = r.RC();
            // A 3D polyline has no DXF flags in the file, so they are put together: 8 for the
            // kind, 1 if closed, 4 if splined. A closed one with splineFlags 1 gets 13 and curve
            // type 5; 2 or 3 in the low bits gives curve type 6.
            flags = 8 | (closed & 1);
            if (splineFlags & 3) {
                flags |= 4;
                curve = (splineFlags & 3) == 1 ? 5 : 6;
            }
            subclass = "AcDb3dPolyline";
            break;
        }
        case kPolylinePface:
            // The file stores no flags here, the type number says it; m and n are the counts of
            // vertices and faces.
            flags = 64;
            m = r.BS();
            n = r.BS();
            subclass = "AcDbPolyFaceMesh";
            break;
        default:
            flags = r.BS() | 16;
            curve = r.BS();
            m = r.BS();
            n = r.BS();
            mDensity = r.BS();
            nDensity = r.BS();
            subclass = "AcDbPolygonMesh";
            break;
    }
    int32_t owned = 0;
    // The count comes from r, but the handles it counts come from the handle reader: hence the
    // bound by h below.
    if (d.r2004())
        owned = r.BL();
    uint64_t first = 0, last = 0;
    std::vector<uint64_t> ownedHandles;
    if (d.r2004()) {
        if (owned < 0 || size_t(owned) > h.bitsLeft() / 8)
            owned = 0;
        for (int32_t i = 0; i < owned; ++i)
            ownedHandles.push_back(H());
    } else {
        first = H();
        last = H();
    }
    const uint64_t seqend = H();
    seqendChildren(first, last, ownedHandles, seqend);
    begin("POLYLINE");
    sub(subclass);
    out.integer(66, 1);
    // This point isn't a position: x and y are 0 and z is the elevation of a 2D polyline. The
    // other kinds have none and leave it 0.
    out.point(10, 0, 0, elevation);
    if (thick != 0)
        out.real(39, thick);
    out.integer(70, flags);
    if (startWidth != 0)
        out.real(40, startWidth);
    if (endWidth != 0)
        out.real(41, endWidth);
    if (o.type == kPolylinePface || o.type == kPolylineMesh) {
        out.integer(71, m);
        out.integer(72, n);
    }
    if (o.type == kPolylineMesh) {
        out.integer(73, mDensity);
        out.integer(74, nDensity);
    }
    if (curve)
        out.integer(75, curve);
    extrusion(normal);
}

// An arc is a circle with two angles, and DXF shows it so: the circle's groups under AcDbCircle,
// then the angles under AcDbArc. The file holds radians, DXF degrees: 1.5708 gives 90. The factor
// 180 / M_PI elsewhere does the same.
void ObjectWriter::arc() {
    const Point3 center = r.BD3();
    const double radius = r.BD();
    // The argument picks the form: from 2000 a single bit can stand for thickness 0 and, in BE,
    // for the normal 0, 0, 1; before that the numbers are stored as plain BD.
    const double thick = r.BT(d.r2000());
    const Point3 normal = r.BE(d.r2000());
    const double start = r.BD(), end = r.BD();
    begin("ARC");
    sub("AcDbCircle");
    thickness(thick);
    pt(10, center);
    out.real(40, radius);
    extrusion(normal);
    sub("AcDbArc");
    out.real(50, start * 180 / M_PI);
    out.real(51, end * 180 / M_PI);
}

void ObjectWriter::circle() {
    const Point3 center = r.BD3();
    const double radius = r.BD();
    const double thick = r.BT(d.r2000());
    const Point3 normal = r.BE(d.r2000());
    begin("CIRCLE");
    sub("AcDbCircle");
    thickness(thick);
    pt(10, center);
    out.real(40, radius);
    extrusion(normal);
}

void ObjectWriter::line() {
    Point3 a, b;
    if (d.r13_14()) {
        a = r.BD3();
        b = r.BD3();
    } else {
        // From 2000 the ends are stored axis by axis, the second coded against the first, so a.x
        // must be read before b.x. A horizontal line repeats y and spends two bits on b.y. A flat
        // line stores no z.
        const bool flat = r.B();
        a.x = r.RD();
        b.x = r.DD(a.x);
        a.y = r.RD();
        b.y = r.DD(a.y);
        if (!flat) {
            a.z = r.RD();
            b.z = r.DD(a.z);
        }
    }
    const double thick = r.BT(d.r2000());
    const Point3 normal = r.BE(d.r2000());
    begin("LINE");
    sub("AcDbLine");
    thickness(thick);
    pt(10, a);
    pt(11, b);
    extrusion(normal);
}

void ObjectWriter::point() {
    Point3 p;
    p.x = r.BD();
    p.y = r.BD();
    p.z = r.BD();
    const double thick = r.BT(d.r2000());
    const Point3 normal = r.BE(d.r2000());
    const double angle = r.BD();
    begin("POINT");
    sub("AcDbPoint");
    pt(10, p);
    thickness(thick);
    extrusion(normal);
    if (angle != 0)
        out.real(50, angle * 180 / M_PI);
}

void ObjectWriter::face3d() {
    Point3 c[4];
    int invisible = 0;
    if (d.r13_14()) {
        for (Point3& p : c)
            p = r.BD3();
        invisible = r.BS();
    } else {
        // Both bits come before the corners, though the first is about the edge flags read last:
        // when set there are none, and all four edges are visible.
        const bool noFlags = r.B();
        const bool flat = r.B();
        c[0].x = r.RD();
        c[0].y = r.RD();
        if (!flat)
            c[0].z = r.RD();
        // Each corner is coded against the one before, so the order can't change. flat concerns
        // the first corner's z alone; the others have their own codes for z in either case.
        for (int i = 1; i < 4; ++i) {
            c[i].x = r.DD(c[i - 1].x);
            c[i].y = r.DD(c[i - 1].y);
            c[i].z = r.DD(c[i - 1].z);
        }
        if (!noFlags)
            invisible = r.BS();
    }
    begin("3DFACE");
    sub("AcDbFace");
    for (int i = 0; i < 4; ++i)
        pt(10 + i, c[i]);
    if (invisible)
        out.integer(70, invisible);
}

// SOLID and TRACE have the same fields and the same marker and differ in name only. The corners
// are flat pairs that share the elevation read before them.
void ObjectWriter::solidTrace(std::string_view kind) {
    const double thick = r.BT(d.r2000());
    const double elevation = r.BD();
    Point3 c[4];
    for (Point3& p : c) {
        p = r.RD2();
        p.z = elevation;
    }
    const Point3 normal = r.BE(d.r2000());
    begin(kind);
    sub("AcDbTrace");
    for (int i = 0; i < 4; ++i)
        pt(10 + i, c[i]);
    thickness(thick);
    extrusion(normal);
}

void ObjectWriter::shape() {
    const Point3 at = r.BD3();
    const double scale = r.BD(), rotation = r.BD(), width = r.BD(), oblique = r.BD();
    const double thick = r.BD();
    const int number = r.BS();
    const Point3 normal = r.BD3();
    const uint64_t style = H();
    begin("SHAPE");
    sub("AcDbShape");
    thickness(thick);
    pt(10, at);
    out.real(40, scale);
    // The shape's name lives in its shape file; the number stands for it.
    out.text(2, std::to_string(number));
    if (rotation != 0)
        out.real(50, rotation * 180 / M_PI);
    if (width != 1)
        out.real(41, width);
    if (oblique != 0)
        out.real(51, oblique * 180 / M_PI);
    extrusion(normal);
    (void)style;
}

// Writes the frame first and then, from 2000, the view: camera, grid and snap, UCS and shading.
// The view's fields are read into locals because DXF orders them differently: target is read
// before direction but written after it. Before 2000 the entity ends with the numbers 68 and 69.
void ObjectWriter::viewport() {
    const Point3 center = r.BD3();
    const double width = r.BD(), height = r.BD();
    begin("VIEWPORT");
    sub("AcDbViewport");
    pt(10, center);
    out.real(40, width);
    out.real(41, height);
    // Neither is in the DWG: numbered in the layout's order, its sheet first, as the DXF
    // files of drawings whose layouts were opened have them.
    const int number = ++d.m_viewportsInBlock;
    if (!d.r2000()) {
        out.integer(68, number);
        out.integer(69, number);
        return;
    }
    const Point3 target = r.BD3(), direction = r.BD3();
    const double twist = r.BD(), viewHeight = r.BD(), lens = r.BD(), front = r.BD(), back = r.BD(),
                 snapAngle = r.BD();
    const Point3 viewCenter = r.RD2(), snapBase = r.RD2(), snapSpacing = r.RD2(),
                 gridSpacing = r.RD2();
    const int zoom = r.BS();
    int gridMajor = 0;
    if (d.r2007())
        gridMajor = r.BS();
    // Just the count: the handles of the frozen layers come from the handle reader and are taken
    // further down, ahead of the clipping boundary's.
    const int32_t frozen = r.BL();
    const int32_t status = r.BL();
    const std::string sheet = T();
    const int render = r.RC();
    const int ucsAtOrigin = r.B();
    const int ucsPerViewport = r.B();
    const Point3 origin = r.BD3(), xdir = r.BD3(), ydir = r.BD3();
    const double elevation = r.BD();
    const int ortho = r.BS();
    int shadePlot = 0;
    if (d.r2004())
        shadePlot = r.BS();
    int defaultLights = 0, lightingType = 0, ambient = 0;
    int64_t ambientRgb = -1;
    double brightness = 0, contrast = 0;
    if (d.r2007()) {
        defaultLights = r.B();
        lightingType = r.RC();
        brightness = r.BD();
        contrast = r.BD();
        ambient = r.BS();
        // A colour value with its method in the high byte: 0xC2 is a true colour in the low 24
        // bits, 0xC3 an index in the low 8, so 0xC3000007 makes ambient 7. With another method the
        // index read before stays. nameFlags tell which names follow; they are read past.
        const uint32_t value = uint32_t(r.BL());
        const int nameFlags = r.RC();
        if (nameFlags & 1)
            T();
        if (nameFlags & 2)
            T();
        if ((value >> 24) == 0xC2) {
            ambientRgb = value & 0xFFFFFF;
            if (ambient == 0)  // the DXF files give the nearest index beside a true colour
                ambient = nearestAci(QRgb(0xFF000000u | uint32_t(ambientRgb)));
        } else if ((value >> 24) == 0xC3) {
            ambient = int(value & 0xFF);
        }
    }
    out.integer(68, number);
    out.integer(69, number);
    pt2(12, viewCenter);
    pt2(13, snapBase);
    pt2(14, snapSpacing);
    pt2(15, gridSpacing);
    pt(16, direction);
    pt(17, target);
    out.real(42, lens);
    out.real(43, front);
    out.real(44, back);
    out.real(45, viewHeight);
    out.real(50, snapAngle * 180 / M_PI);
    out.real(51, twist * 180 / M_PI);
    out.integer(72, zoom);
    if (frozen > 0 && size_t(frozen) <= h.bitsLeft() / 8) {
        for (int32_t i = 0; i < frozen; ++i)
            out.handle(331, H());
    }
    // After the frozen layers: the clipping boundary, (2000 only) the viewport entity
    // header, the named and the base UCS; from 2007 the background, the visual style, the
    // shade plot and the sun.
    const uint64_t clip = H();
    if (d.r2000() && !d.r2004())
        H();
    const uint64_t namedUcs = H(), baseUcs = H();
    // Read in file order before the first of them is written, because other groups come in between
    // and because visualStyle is read before shadePlotId but written after it.
    uint64_t background = 0, visualStyle = 0, shadePlotId = 0, sun = 0;
    if (d.r2007()) {
        background = H();
        visualStyle = H();
        shadePlotId = H();
        sun = H();
    }
    out.integer(90, status);
    out.text(1, sheet);
    if (clip)
        out.handle(340, clip);
    out.integer(281, render);
    out.integer(71, ucsPerViewport);
    out.integer(74, ucsAtOrigin);
    pt(110, origin);
    pt(111, xdir);
    pt(112, ydir);
    if (namedUcs)
        out.handle(345, namedUcs);
    if (baseUcs)
        out.handle(346, baseUcs);
    out.integer(79, ortho);
    out.real(146, elevation);
    if (d.r2004())
        out.integer(170, shadePlot);
    if (d.r2007()) {
        out.integer(61, gridMajor);
        if (background)
            out.handle(332, background);
        if (shadePlotId)
            out.handle(333, shadePlotId);
        if (visualStyle)
            out.handle(348, visualStyle);
        out.integer(292, defaultLights);
        out.integer(282, lightingType);
        out.real(141, brightness);
        out.real(142, contrast);
        out.integer(63, ambient);
        if (ambientRgb >= 0)
            out.integer(421, ambientRgb);
        if (sun)
            out.handle(361, sun);
    }
}

// start and end aren't converted to degrees: DXF holds the ends of an ellipse as parameters in
// radians, as the file does, with 0 to 6.2832 for the whole ellipse. The major axis is an offset
// from the centre, not a point.
void ObjectWriter::ellipse() {
    const Point3 center = r.BD3(), major = r.BD3(), normal = r.BD3();
    const double ratio = r.BD(), start = r.BD(), end = r.BD();
    begin("ELLIPSE");
    sub("AcDbEllipse");
    pt(10, center);
    pt(11, major);
    extrusion(normal);
    out.real(40, ratio);
    out.real(41, start);
    out.real(42, end);
}

void ObjectWriter::spline() {
    splineData("SPLINE");
}

// A subdivision mesh: its vertices, faces (each its vertex count, then the vertices), edges
// (pairs of vertices) and the creases of its edges.
void ObjectWriter::mesh() {
    const int version = r.BS();
    const int blend = r.B();
    const int32_t level = r.BL();
    // Every count is bounded by the bits left to read it from.
    auto counted = [this](int32_t n, size_t bitsEach) {
        // Gives back n, or 0 after marking the reader as failed; the vector made from it is then
        // empty and its loops do nothing. With 600 bits left and 6 for a vertex, 100 vertices are
        // the limit.
        if (n < 0 || size_t(n) > r.bitsLeft() / bitsEach) {
            r.fail();
            return 0;
        }
        return int(n);
    };
    const int vertexCount = counted(r.BL(), 6);
    std::vector<Point3> vertices(static_cast<size_t>(vertexCount));
    for (Point3& p : vertices)
        p = r.BD3();
    // The number of entries in the list, not of faces: a quad takes five, its 4 and then its four
    // vertices.
    const int faceItems = counted(r.BL(), 2);
    std::vector<int32_t> faces(static_cast<size_t>(faceItems));
    for (int32_t& f : faces)
        f = r.BL();
    const int edgeCount = counted(r.BL(), 4);
    std::vector<int32_t> edges(static_cast<size_t>(edgeCount) * 2);
    for (int32_t& e : edges)
        e = r.BL();
    const int creaseCount = counted(r.BL(), 2);
    std::vector<double> creases(static_cast<size_t>(creaseCount));
    for (double& c : creases)
        c = r.BD();
    // Overrides of the properties of single faces, edges or vertices are not read: the mesh
    // keeps its own.
    r.BL();
    begin("MESH");
    sub("AcDbSubDMesh");
    out.integer(71, version);
    out.integer(72, blend);
    out.integer(91, level);
    out.integer(92, vertexCount);
    for (const Point3& p : vertices)
        pt(10, p);
    out.integer(93, faceItems);
    for (const int32_t f : faces)
        out.integer(90, f);
    out.integer(94, edgeCount);
    for (const int32_t e : edges)
        out.integer(90, e);
    out.integer(95, creaseCount);
    for (const double c : creases)
        out.real(140, c);
    // An empty list of overrides, since the ones in the file aren't read.
    out.integer(90, 0);
}

// A helix is a spline with the numbers that describe its turns. splineData() has to go first: it
// reads the fields that come first and begins the entity, and the helix's own are then read and
// added under AcDbHelix.
void ObjectWriter::helix() {
    splineData("HELIX");
    const int32_t major = r.BL(), maintenance = r.BL();
    const Point3 base = r.BD3(), start = r.BD3(), axis = r.BD3();
    const double radius = r.BD(), turns = r.BD(), turnHeight = r.BD();
    const int handedness = r.B(), constraint = r.RC();
    sub("AcDbHelix");
    out.integer(90, major);
    out.integer(91, maintenance);
    pt(10, base);
    pt(11, start);
    pt(12, axis);
    out.real(40, radius);
    out.real(41, turns);
    out.real(42, turnHeight);
    out.integer(290, handedness);
    out.integer(280, constraint);
}

// Reads and writes a spline under the name given, for SPLINE and HELIX. Scenario 2 holds the
// points the curve was fitted through and its end tangents; otherwise the file holds knots and
// control points. For a cubic of scenario 2 the knots and control points are computed here.
void ObjectWriter::splineData(std::string_view kind) {
    int scenario = r.BL();
    int splineFlags = 0, knotParam = 0;
    if (d.r2013()) {
        splineFlags = r.BL();
        knotParam = r.BL();
        // From 2013 the scenario follows from the flags and replaces the value read first: flag 1
        // means fit points, unless knotParam is 15, which means control points in either case.
        scenario = (splineFlags & 1) ? 2 : 1;
        if (knotParam == 15)
            scenario = 1;
    }
    const int degree = r.BL();
    double fitTol = 0, knotTol = 0, ctrlTol = 0;
    Point3 startTangent, endTangent;
    int32_t fitCount = 0, knotCount = 0, ctrlCount = 0;
    bool rational = false, closed = false, periodic = false, weighted = false;
    if (scenario == 2) {
        fitTol = r.BD();
        startTangent = r.BD3();
        endTangent = r.BD3();
        fitCount = r.BL();
    } else {
        rational = r.B();
        closed = r.B();
        periodic = r.B();
        knotTol = r.BD();
        ctrlTol = r.BD();
        knotCount = r.BL();
        ctrlCount = r.BL();
        weighted = r.B();
    }
    // A number takes at least 2 bits. When one count fails, all three become 0, so none of the
    // vectors below is sized from a damaged value.
    const size_t room = r.bitsLeft() / 2;
    if (fitCount < 0 || knotCount < 0 || ctrlCount < 0 || size_t(fitCount) > room ||
        size_t(knotCount) > room || size_t(ctrlCount) > room) {
        r.fail();
        fitCount = knotCount = ctrlCount = 0;
    }
    std::vector<double> knots(static_cast<size_t>(knotCount)), weights;
    for (double& k : knots)
        k = r.BD();
    std::vector<Point3> ctrl(static_cast<size_t>(ctrlCount)), fit;
    for (Point3& p : ctrl) {
        p = r.BD3();
        // Weights lie between the points in the file, one after each, but go out as a run of their
        // own before the points.
        if (weighted)
            weights.push_back(r.BD());
    }
    fit.resize(size_t(fitCount));
    for (Point3& p : fit)
        p = r.BD3();
    int flags = 0;
    if (closed)
        flags |= 1;
    if (periodic)
        flags |= 2;
    if (rational)
        flags |= 4;
    if (scenario == 2) {
        // Scenario 2 reads no closed, periodic or rational bit, so flags comes out as 1064.
        flags |= 1024 | 32 | 8;
        // The file keeps only the fit points; DXF files hold the curve through them too.
        if (degree == 3 && fitCubicSpline(fit, startTangent, endTangent, knots, ctrl)) {
            // Both counts were 0 until now; groups 72 and 73 need those of the computed curve. For
            // another degree they stay 0 and the fit points go out alone.
            knotCount = int32_t(knots.size());
            ctrlCount = int32_t(ctrl.size());
        }
    }
    begin(kind);
    sub("AcDbSpline");
    out.integer(70, flags);
    out.integer(71, degree);
    out.integer(72, knotCount);
    out.integer(73, ctrlCount);
    out.integer(74, fitCount);
    // A tolerance of 0, which is also the value where none was read, is written as 1e-10.
    out.real(42, knotTol != 0 ? knotTol : 1e-10);
    out.real(43, ctrlTol != 0 ? ctrlTol : 1e-10);
    if (scenario == 2) {
        out.real(44, fitTol);
        if (startTangent.x != 0 || startTangent.y != 0 || startTangent.z != 0)
            pt(12, startTangent);
        if (endTangent.x != 0 || endTangent.y != 0 || endTangent.z != 0)
            pt(13, endTangent);
    }
    for (const double k : knots)
        out.real(40, k);
    for (const double w : weights)
        out.real(41, w);
    for (const Point3& p : ctrl)
        pt(10, p);
    for (const Point3& p : fit)
        pt(11, p);
}

// Writes REGION, 3DSOLID and BODY, which share their form. In version 1 the geometry is text and
// goes out line by line; for other versions just the version number is written. m_unreadGeometry
// counts the solids of 2007 and later files that have no such text in the entity.
void ObjectWriter::acis(std::string_view kind) {
    begin(kind);
    sub("AcDbModelerGeometry");
    const bool empty = r.B();
    r.B();
    // An empty solid has no version field; reading one would take bits that aren't there. 1 is
    // written for it.
    const int version = empty ? 1 : r.BS();
    // From 2007 the geometry lies in the data storage section, which is not read.
    if (d.r2007() && (empty || version != 1))
        ++d.m_unreadGeometry;
    out.integer(70, version);
    if (empty || version != 1)
        return;
    // Version 1: the SAT text in blocks, each character masked; DXF keeps the masked lines.
    std::string sat;
    // A size of 0 ends the blocks. The limit of 65536 rounds and the check against the bits left
    // end the loop on damaged data as well.
    for (int guard = 0; guard < 1 << 16; ++guard) {
        const int32_t size = r.BL();
        if (size <= 0 || size_t(size) > r.bitsLeft() / 8)
            break;
        // Blocks are joined first and split into lines after, because a line can run on from one
        // block to the next.
        const size_t at = sat.size();
        sat.resize(at + size_t(size));
        r.bytes(reinterpret_cast<uint8_t*>(sat.data() + at), size_t(size));
    }
    size_t start = 0;
    // i goes one past the end so that a last line without a line break is written too. Empty lines
    // are dropped, which also covers the gap between a carriage return and its line feed.
    for (size_t i = 0; i <= sat.size(); ++i) {
        if (i == sat.size() || sat[i] == '\n' || sat[i] == '\r') {
            if (i > start) {
                std::string_view line(sat.data() + start, i - start);
                // A line of 600 characters becomes a 1 group of 255 and then 3 groups of 255 and
                // 90; the next line starts with 1 again, which shows where a line begins.
                for (size_t k = 0; k < line.size(); k += 255)
                    out.text(k ? 3 : 1, line.substr(k, 255));
            }
            start = i + 1;
        }
    }
}

void ObjectWriter::ray(std::string_view kind) {
    const Point3 p = r.BD3(), v = r.BD3();
    begin(kind);
    sub(kind == "RAY" ? "AcDbRay" : "AcDbXline");
    pt(10, p);
    pt(11, v);
}

// Reads the text with its frame, spacing and background, then writes it in DXF order. Newer
// versions add fields in the middle of the entity as well as at its end, so a version test has to
// stay at its place among the reads.
void ObjectWriter::mtext() {
    const Point3 at = r.BD3(), normal = r.BD3(), xdir = r.BD3();
    const double rectWidth = r.BD();
    double rectHeight = 0;
    if (d.r2007())
        rectHeight = r.BD();
    const double height = r.BD();
    const int attachment = r.BS(), direction = r.BS();
    const double extHeight = r.BD(), extWidth = r.BD();
    const std::string value = T();
    int spacingStyle = 1;
    double spacing = 1;
    if (d.r2000()) {
        spacingStyle = r.BS();
        spacing = r.BD();
        r.B();
    }
    int32_t background = 0, bgTransparency = 0;
    double bgScale = 1.5;
    int bgColor = 256;
    if (d.r2004()) {
        background = r.BL();
        // The fill's fields follow only if its bits are set: 1, and from 2007 also 0x10. A
        // background of 0x10 has them in a 2007 file but not in a 2004 one.
        if (background & (d.r2007() ? 0x11 : 1)) {
            bgScale = r.BD();
            bgColor = r.BS();
            const uint32_t rgb = uint32_t(r.BL());
            const int nameFlags = r.RC();
            if (nameFlags & 1)
                T();
            if (nameFlags & 2)
                T();
            // The index inside the colour value wins over the one read before: 0xC3000005 gives 5.
            // With another method bgColor stays as read.
            if ((rgb >> 24) == 0xC3)
                bgColor = rgb & 0xFF;
            bgTransparency = r.BL();
        }
    }
    // The version test has to stand first: the bit exists from 2018 on, and reading it in an older
    // file would shift the rest.
    if (d.r2018() && r.B()) {
        // 2018: the text's own copy of its frame and columns (the values above hold).
        r.BS();
        r.B();
        r.BL();
        r.BD3();
        r.BD3();
        for (int i = 0; i < 4; ++i)
            r.BD();
        const int columnType = r.BS();
        if (columnType) {
            const int32_t columns = r.BL();
            r.BD();
            r.BD();
            const int autoHeight = r.B();
            r.B();
            if (!autoHeight && columnType == 2)
                for (int32_t i = 0; i < columns && !r.overrun(); ++i)
                    r.BD();
        }
    }
    const uint64_t style = H();
    begin("MTEXT");
    sub("AcDbMText");
    pt(10, at);
    out.real(40, height);
    out.real(41, rectWidth);
    if (d.r2007())
        out.real(46, rectHeight);
    out.integer(71, attachment);
    out.integer(72, direction);
    // Texts longer than 250 bytes go in 3 groups of 250 and a last 1 group.
    size_t i = 0;
    while (value.size() - i > 250) {
        size_t n = 250;
        // value[i + n] is the first byte of the next piece; if it has the form 10xxxxxx the cut
        // would fall inside a character and moves back. A Korean syllable in bytes 249 to 251
        // brings n down to 249. n stays at 1 or more, so the outer loop moves on.
        while (n > 1 && (uint8_t(value[i + n]) & 0xC0) == 0x80)
            --n;  // not inside a UTF-8 sequence
        out.text(3, std::string_view(value).substr(i, n));
        i += n;
    }
    out.text(1, std::string_view(value).substr(i));
    // As the DXF files have it: the style unless it is the standard one, the direction unless
    // it is the x axis, and not the extents the program computes (42, 43, read-only).
    if (style) {
        const std::string& styleName = d.nameOf(style);
        if (QString::fromStdString(styleName).compare(QLatin1String("Standard"),
                                                      Qt::CaseInsensitive) != 0)
            out.text(7, styleName);
    }
    extrusion(normal);
    if (xdir.x != 1 || xdir.y != 0 || xdir.z != 0)
        pt(11, xdir);
    (void)extWidth;
    (void)extHeight;
    if (d.r2000()) {
        out.integer(73, spacingStyle);
        out.real(44, spacing);
    }
    if (background) {
        out.integer(90, background);
        out.integer(63, bgColor);
        out.real(45, bgScale);
        out.integer(441, bgTransparency);
    }
}

void ObjectWriter::leader() {
    r.B();
    const int annotation = r.BS(), path = r.BS();
    int32_t count = r.BL();
    if (count < 0 || size_t(count) > r.bitsLeft() / 6) {
        r.fail();
        count = 0;
    }
    std::vector<Point3> points(static_cast<size_t>(count));
    for (Point3& p : points)
        p = r.BD3();
    r.BD3();  // end point projection
    const Point3 normal = r.BD3(), xdir = r.BD3();
    Point3 blockOffset, annotationOffset;
    // R14 and later store both offsets. R13 stores neither, has one other point instead, and
    // shares with R14 the extra number after it. Without a stored offset the two points keep their
    // initial value, and their groups are written all the same.
    if (!d.r13_14() || d.m_layout.version == Version::R14)
        blockOffset = r.BD3();
    if (d.r2000() || d.m_layout.version == Version::R14)
        annotationOffset = r.BD3();
    if (d.r13_14() && d.m_layout.version == Version::R13)
        r.BD3();
    if (d.r13_14())
        r.BD();
    // From 2010 the annotation's size is the annotation's own: the leader keeps no box.
    double boxHeight = 0, boxWidth = 0;
    if (!d.r2010()) {
        boxHeight = r.BD();
        boxWidth = r.BD();
    }
    const int hookline = r.B(), arrow = r.B();
    // The rest has no group here and is read past; R13 and R14 have eight such fields, later files
    // three.
    if (d.r13_14()) {
        r.BS();
        r.BD();
        r.B();
        r.B();
        r.BS();
        r.BS();
        r.B();
        r.B();
    } else {
        r.BS();
        r.B();
        r.B();
    }
    const uint64_t annotationHandle = H();
    const uint64_t style = H();
    begin("LEADER");
    sub("AcDbLeader");
    name(3, style);
    out.integer(71, arrow);
    out.integer(72, path);
    out.integer(73, annotation);
    out.integer(74, hookline);
    out.integer(75, 0);
    if (!d.r2010()) {
        out.real(40, boxHeight);
        out.real(41, boxWidth);
    }
    out.integer(76, count);
    for (const Point3& p : points)
        pt(10, p);
    if (annotationHandle)
        out.handle(340, annotationHandle);
    pt(210, normal);
    pt(211, xdir);
    pt(212, blockOffset);
    pt(213, annotationOffset);
}

void ObjectWriter::tolerance() {
    if (d.r13_14()) {
        r.BS();
        r.BD();
        r.BD();
    }
    const Point3 at = r.BD3(), xdir = r.BD3(), normal = r.BD3();
    std::string value;
    // A carriage return and line feed between a and b come out as a^Jb: a raw line break would end
    // the value's line in a DXF file.
    for (const char c : T()) {
        if (c == '\n')
            value += "^J";  // as DXF files hold a tolerance's line breaks
        else if (c != '\r')
            value += c;
    }
    const uint64_t style = H();
    begin("TOLERANCE");
    sub("AcDbFcf");
    name(3, style);
    pt(10, at);
    out.text(1, value);
    extrusion(normal);
    pt(11, xdir);
}

// An MLINE holds at each vertex a position, a direction and a miter, and then for each line of its
// style two lists of numbers. The lists vary in length, so they go into verts while they are read
// and are appended behind the header groups.
void ObjectWriter::mline() {
    const double scale = r.BD();
    const int justification = r.RC();
    const Point3 base = r.BD3(), normal = r.BD3();
    const int openClosed = r.BS();
    const int lines = r.RC();
    int count = r.BS();
    if (count < 0 || size_t(count) * 9 > r.bitsLeft()) {
        r.fail();
        count = 0;
    }
    GroupBuffer verts(out.budget());
    for (int i = 0; i < count && !r.overrun(); ++i) {
        const Point3 v = r.BD3(), dir = r.BD3(), miter = r.BD3();
        verts.point(11, v.x, v.y, v.z);
        verts.point(12, dir.x, dir.y, dir.z);
        verts.point(13, miter.x, miter.y, miter.z);
        // Both counts are written even when 0, because a reader needs them to tell one line's
        // numbers from the next line's.
        for (int l = 0; l < lines && !r.overrun(); ++l) {
            const int segs = r.BS();
            verts.integer(74, segs);
            for (int k = 0; k < segs && !r.overrun(); ++k)
                verts.real(41, r.BD());
            const int fills = r.BS();
            verts.integer(75, fills);
            for (int k = 0; k < fills && !r.overrun(); ++k)
                verts.real(42, r.BD());
        }
    }
    const uint64_t style = H();
    begin("MLINE");
    sub("AcDbMline");
    name(2, style);
    out.handle(340, style);
    out.real(40, scale);
    out.integer(70, justification);
    // 3 stands for a closed line and is passed on; other values become 1, the bit for having
    // vertices.
    out.integer(71, openClosed == 3 ? 3 : 1);
    out.integer(72, count);
    out.integer(73, lines);
    pt(10, base);
    pt(210, normal);
    out.append(verts, 0, verts.size());
}

// Reads a polyline with many optional fields: flags tells which are there, and the counts of
// points, bulges, ids and widths come together before the lists. In DXF the lists are woven into
// one run of groups for each point. The file's flags are not those of DXF and are translated.
void ObjectWriter::lwpolyline() {
    const int flags = r.BS();
    double constWidth = 0, elevation = 0, thick = 0;
    Point3 normal{0, 0, 1};
    if (flags & 4)
        constWidth = r.BD();
    if (flags & 8)
        elevation = r.BD();
    if (flags & 2)
        thick = r.BD();
    if (flags & 1)
        normal = r.BD3();
    int32_t count = r.BL();
    int32_t bulges = (flags & 16) ? r.BL() : 0;
    // Flag 1024 counts from 2010 only; without the version test an older file that has it set
    // would lose the count of widths.
    int32_t ids = (d.r2010() && (flags & 1024)) ? r.BL() : 0;
    int32_t widths = (flags & 32) ? r.BL() : 0;
    const size_t room = r.bitsLeft() / 2;
    // One bad count empties all four lists, since none of them can then be trusted to start at the
    // right bit.
    if (count < 0 || bulges < 0 || ids < 0 || widths < 0 || size_t(count) > room ||
        size_t(bulges) > room || size_t(ids) > room || size_t(widths) > room) {
        r.fail();
        count = bulges = ids = widths = 0;
    }
    std::vector<Point3> points(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The first point is two full doubles; from 2000 the others are coded against the point
        // before, so they have to be filled in order.
        if (d.r13_14() || i == 0) {
            points[size_t(i)] = r.RD2();
        } else {
            points[size_t(i)].x = r.DD(points[size_t(i) - 1].x);
            points[size_t(i)].y = r.DD(points[size_t(i) - 1].y);
        }
    }
    std::vector<double> bulge(static_cast<size_t>(bulges));
    for (double& b : bulge)
        b = r.BD();
    std::vector<int32_t> id(static_cast<size_t>(ids));
    for (int32_t& v : id)
        v = r.BL();
    std::vector<std::pair<double, double>> width(static_cast<size_t>(widths));
    for (auto& w : width) {
        w.first = r.BD();
        w.second = r.BD();
    }
    begin("LWPOLYLINE");
    sub("AcDbPolyline");
    out.integer(90, count);
    // 512 means closed and becomes 1, 256 becomes 128: flags of 768 give 129.
    out.integer(70, ((flags & 512) ? 1 : 0) | ((flags & 256) ? 128 : 0));
    if (flags & 4)
        out.real(43, constWidth);
    if (elevation != 0)
        out.real(38, elevation);
    thickness(thick);
    for (size_t i = 0; i < points.size(); ++i) {
        out.point2(10, points[i].x, points[i].y);
        // The lists may be shorter than the points, as an absent list is empty; hence the index
        // checks. Widths go out even when 0, bulges don't.
        if (i < width.size()) {
            out.real(40, width[i].first);
            out.real(41, width[i].second);
        }
        if (i < bulge.size() && bulge[i] != 0)
            out.real(42, bulge[i]);
        if (i < id.size())
            out.integer(91, id[i]);
    }
    extrusion(normal);
}

// Reads a hatch into buffers, because DXF orders its parts differently: the gradient is first in
// the file and last in DXF, the boundary paths need handles put between them, and the pattern's
// definition goes behind the style. After the seeds are read the entity is put together from the
// buffers.
void ObjectWriter::hatch() {
    GroupBuffer gradient(out.budget());
    bool isGradient = false;
    if (d.r2004()) {
        const int32_t kind = r.BL();
        isGradient = kind != 0;
        gradient.integer(450, kind);
        gradient.integer(451, r.BL());
        gradient.real(460, r.BD());
        gradient.real(461, r.BD());
        gradient.integer(452, r.BL());
        gradient.real(462, r.BD());
        const int32_t colors = r.BL();
        gradient.integer(453, colors);
        // colors comes unchecked from the file, so the loop has a limit of 256 beside the overrun
        // test.
        for (int32_t i = 0; i < colors && i < 256 && !r.overrun(); ++i) {
            gradient.real(463, r.BD());
            const int index = r.BS();
            const uint32_t rgb = uint32_t(r.BL());
            r.RC();
            gradient.integer(63, index);
            gradient.integer(421, rgb & 0xFFFFFF);
        }
        gradient.text(470, T());
    }
    const double z = r.BD();
    const Point3 normal = r.BD3();
    const std::string pattern = T();
    const int solid = r.B();
    const int associative = r.B();
    int32_t paths = r.BL();
    if (paths < 0 || size_t(paths) > r.bitsLeft() / 8) {
        r.fail();
        paths = 0;
    }
    GroupBuffer boundary(out.budget());
    std::vector<int32_t> sourceCounts;
    // Set if one path has flag 4; the pixel size is stored once for the whole hatch, and just in
    // that case.
    bool derived = false;
    for (int32_t p = 0; p < paths && !r.overrun(); ++p) {
        const int32_t flags = r.BL();
        if (flags & 4)
            derived = true;
        boundary.integer(92, flags);
        // Flag 2 tells the two forms of a path apart: without it the path is a list of edges, with
        // it one polyline of points and bulges.
        if (!(flags & 2)) {
            const int32_t segments = r.BL();
            boundary.integer(93, segments);
            for (int32_t s = 0; s < segments && !r.overrun(); ++s) {
                const int type = r.RC();
                boundary.integer(72, type);
                // 1 is a line, 2 a circular arc, 3 an elliptical arc and 4 a spline, each with its
                // own fields.
                switch (type) {
                    case 1: {
                        const Point3 a = r.RD2(), b = r.RD2();
                        boundary.point2(10, a.x, a.y);
                        boundary.point2(11, b.x, b.y);
                        break;
                    }
                    case 2: {
                        const Point3 c = r.RD2();
                        boundary.point2(10, c.x, c.y);
                        boundary.real(40, r.BD());
                        boundary.real(50, r.BD() * 180 / M_PI);
                        boundary.real(51, r.BD() * 180 / M_PI);
                        boundary.integer(73, r.B());
                        break;
                    }
                    case 3: {
                        const Point3 c = r.RD2(), e = r.RD2();
                        boundary.point2(10, c.x, c.y);
                        boundary.point2(11, e.x, e.y);
                        boundary.real(40, r.BD());
                        boundary.real(50, r.BD() * 180 / M_PI);
                        boundary.real(51, r.BD() * 180 / M_PI);
                        boundary.integer(73, r.B());
                        break;
                    }
                    case 4: {
                        const int32_t degree = r.BL();
                        const int rational = r.B();
                        const int periodic = r.B();
                        const int32_t knots = r.BL();
                        const int32_t ctrls = r.BL();
                        boundary.integer(94, degree);
                        boundary.integer(73, rational);
                        boundary.integer(74, periodic);
                        boundary.integer(95, knots);
                        boundary.integer(96, ctrls);
                        for (int32_t k = 0; k < knots && !r.overrun(); ++k)
                            boundary.real(40, r.BD());
                        for (int32_t k = 0; k < ctrls && !r.overrun(); ++k) {
                            const Point3 c = r.RD2();
                            boundary.point2(10, c.x, c.y);
                            if (rational)
                                boundary.real(42, r.BD());
                        }
                        // Fit points are stored from 2010 on. The two tangents follow only if
                        // there are some, though the count is written even when 0.
                        if (d.r2010()) {
                            const int32_t fits = r.BL();
                            boundary.integer(97, fits);
                            if (fits > 0) {
                                for (int32_t k = 0; k < fits && !r.overrun(); ++k) {
                                    const Point3 f = r.RD2();
                                    boundary.point2(11, f.x, f.y);
                                }
                                const Point3 st = r.RD2(), et = r.RD2();
                                boundary.point2(12, st.x, st.y);
                                boundary.point2(13, et.x, et.y);
                            }
                        }
                        break;
                    }
                    default:
                        // An edge of another type has no known length, so what follows it couldn't
                        // be found: the reader is marked as failed.
                        r.fail();
                        break;
                }
            }
        } else {
            const int bulges = r.B();
            const int closed = r.B();
            const int32_t count = r.BL();
            boundary.integer(72, bulges);
            boundary.integer(73, closed);
            boundary.integer(93, count);
            for (int32_t k = 0; k < count && !r.overrun(); ++k) {
                const Point3 v = r.RD2();
                boundary.point2(10, v.x, v.y);
                if (bulges)
                    boundary.real(42, r.BD());
            }
        }
        // The handles of the source objects come from the handle reader, not from here. Just their
        // number is kept, and the -1 group marks the end of the path so that the final loop can
        // put the 330 groups there.
        const int32_t sources = r.BL();
        sourceCounts.push_back(sources);
        boundary.integer(97, sources);
        boundary.integer(-1, 0);  // where the path's source handles go
    }
    const int style = r.BS(), patternType = r.BS();
    GroupBuffer definition(out.budget());
    double angle = 0, scale = 1;
    int doubled = 0;
    if (!solid) {
        angle = r.BD();
        scale = r.BD();
        doubled = r.B();
        const int lines = r.BS();
        definition.integer(78, lines);
        for (int l = 0; l < lines && !r.overrun(); ++l) {
            definition.real(53, r.BD() * 180 / M_PI);
            const Point3 base = r.BD2(), offset = r.BD2();
            // Base point 43/44 and offset 45/46: pairs of codes, not a point's x/y codes.
            definition.real(43, base.x);
            definition.real(44, base.y);
            definition.real(45, offset.x);
            definition.real(46, offset.y);
            const int dashes = r.BS();
            definition.integer(79, dashes);
            for (int k = 0; k < dashes && !r.overrun(); ++k)
                definition.real(49, r.BD());
        }
    }
    double pixel = 0;
    if (derived)
        pixel = r.BD();
    int32_t seeds = r.BL();
    // A seed is two raw doubles of 64 bits, 128 together: 1000 bits left allow for 7.
    if (seeds < 0 || size_t(seeds) > r.bitsLeft() / 128) {
        r.fail();
        seeds = 0;
    }
    std::vector<Point3> seedPoints(static_cast<size_t>(seeds));
    for (Point3& s : seedPoints)
        s = r.RD2();
    begin("HATCH");
    sub("AcDbHatch");
    out.point(10, 0, 0, z);
    pt(210, normal);
    out.text(2, pattern);
    out.integer(70, solid);
    out.integer(71, associative);
    out.integer(91, paths);
    size_t path = 0;
    // Copies the boundary and puts the path's handles in place of each -1. The counts were stored
    // in path order, so path moves on by one at each marker. Two paths with 1 and 2 sources give
    // one 330 after the first 97 and two after the second.
    for (size_t i = 0; i < boundary.size(); ++i) {
        if (boundary.codeAt(i) == -1) {
            const int32_t n = path < sourceCounts.size() ? sourceCounts[path++] : 0;
            for (int32_t k = 0; k < n && !h.overrun(); ++k)
                out.handle(330, H());
            continue;
        }
        out.append(boundary, i, i + 1);
    }
    out.integer(75, style);
    out.integer(76, patternType);
    if (!solid) {
        out.real(52, angle * 180 / M_PI);
        out.real(41, scale);
        out.integer(77, doubled);
        out.append(definition, 0, definition.size());
    }
    if (derived)
        out.real(47, pixel);
    out.integer(98, seeds);
    for (const Point3& s : seedPoints)
        out.point2(10, s.x, s.y);
    if (isGradient || d.r2004())
        out.append(gradient, 0, gradient.size());
}

// IMAGE and WIPEOUT have the same fields and differ in name and marker. u and v are the steps of
// one pixel along the image's sides and size is the number of pixels, so u times size.x is the
// full side.
void ObjectWriter::image(std::string_view kind) {
    const int32_t version = r.BL();
    const Point3 at = r.BD3(), u = r.BD3(), v = r.BD3();
    const Point3 size = r.RD2();
    const int display = r.BS();
    const int clipping = r.B();
    const int brightness = r.RC(), contrast = r.RC(), fade = r.RC();
    int clipMode = 0;
    if (d.r2010())
        clipMode = r.B();
    const int clipType = r.BS();
    std::vector<Point3> clip;
    // Type 1 is a rectangle given by two corners without a count; other types have a count and
    // that many points.
    if (clipType == 1) {
        clip.push_back(r.RD2());
        clip.push_back(r.RD2());
    } else {
        int32_t n = r.BL();
        if (n < 0 || size_t(n) > r.bitsLeft() / 128) {
            r.fail();
            n = 0;
        }
        for (int32_t i = 0; i < n; ++i)
            clip.push_back(r.RD2());
    }
    const uint64_t def = H();
    const uint64_t reactor = H();
    begin(kind);
    sub(kind == "WIPEOUT" ? "AcDbWipeout" : "AcDbRasterImage");
    out.integer(90, version);
    pt(10, at);
    pt(11, u);
    pt(12, v);
    out.point2(13, size.x, size.y);
    out.handle(340, def);
    out.integer(70, display);
    out.integer(280, clipping);
    out.integer(281, brightness);
    out.integer(282, contrast);
    out.integer(283, fade);
    if (d.r2010())
        out.integer(290, clipMode);
    out.handle(360, reactor);
    // A polygonal boundary is closed in the DXF files by its first point again.
    if (clipType != 1 && clip.size() > 2 &&
        (clip.front().x != clip.back().x || clip.front().y != clip.back().y))
        clip.push_back(clip.front());
    out.integer(71, clipType);
    // Taken after the closing point was added: a stored triangle gives 4.
    out.integer(91, int64_t(clip.size()));
    for (const Point3& p : clip)
        out.point2(14, p.x, p.y);
}

namespace {

// A colour of a multileader: its raw value, as the DXF files write it (the method in the
// high byte), with the names the value can carry skipped.
int32_t leaderColor(BitReader& r, bool r2004, const std::function<void()>& skipText) {
    // The index counts in files before 2004, where 1 becomes 0xC3000001; later files go on with a
    // full value, and the index is dropped. skipText stands for T(), which a free function can't
    // reach by itself, and reads past the names that the flags announce.
    const int index = r.BS();
    if (!r2004) {  // an index only; the DXF value holds it with its method
        if (index == 0)
            return int32_t(0xC1000000u);  // by block
        if (index == 256)
            return int32_t(0xC0000000u);  // by layer
        return int32_t(0xC3000000u | uint32_t(index & 0xFF));
    }
    const int32_t raw = r.BL();
    const int flags = r.RC();
    if (flags & 1)
        skipText();
    if (flags & 2)
        skipText();
    return raw;
}

}  // namespace

// Reads a MULTILEADER into g and writes it at the end. It has two parts: the context between
// CONTEXT_DATA{ and its closing brace, with the leaders and the text or block, then the entity's
// own properties. Codes such as 41 and 340 return in both with other meanings, so a reader depends
// on the order and on the brace lines.
void ObjectWriter::multileader() {
    GroupBuffer g(out.budget());
    auto color = [&](int code) { g.integer(code, leaderColor(r, d.r2004(), [&] { T(); })); };
    auto p3 = [&](int code) {
        const Point3 p = r.BD3();
        g.point(code, p.x, p.y, p.z);
    };
    // Gives back n if the bits left can hold that many items of bitsEach, else marks the reader as
    // failed and gives 0, so the loop it bounds isn't entered.
    auto room = [&](int32_t n, size_t bitsEach) {
        if (n < 0 || size_t(n) * bitsEach > r.bitsLeft()) {
            r.fail();
            return 0;
        }
        return int(n);
    };
    // Files before 2010 have no version field; 2 is written for them.
    int version = 2;
    if (d.r2010())
        version = r.BS();
    g.text(300, "CONTEXT_DATA{");
    // The leaders come first in the file and last in the DXF context: kept aside.
    GroupBuffer leaders(out.budget());
    // Leaders nest: a leader holds pairs of break points and its lines, and a line holds its
    // points and breaks. Codes 10, 11 and 12 come at both levels and the brace texts tell them
    // apart, so each opening text needs its closing one.
    const int roots = room(r.BL(), 8);
    for (int i = 0; i < roots && !r.overrun(); ++i) {
        leaders.text(302, "LEADER{");
        leaders.integer(290, r.B());
        leaders.integer(291, r.B());
        Point3 p = r.BD3();
        leaders.point(10, p.x, p.y, p.z);
        p = r.BD3();
        leaders.point(11, p.x, p.y, p.z);
        const int breaks = room(r.BL(), 12);
        for (int k = 0; k < breaks && !r.overrun(); ++k) {
            p = r.BD3();
            leaders.point(12, p.x, p.y, p.z);
            p = r.BD3();
            leaders.point(13, p.x, p.y, p.z);
        }
        leaders.integer(90, r.BL());
        leaders.real(40, r.BD());
        const int lines = room(r.BL(), 8);
        for (int l = 0; l < lines && !r.overrun(); ++l) {
            leaders.text(304, "LEADER_LINE{");
            const int points = room(r.BL(), 6);
            for (int k = 0; k < points && !r.overrun(); ++k) {
                p = r.BD3();
                leaders.point(10, p.x, p.y, p.z);
            }
            const int breakInfo = room(r.BL(), 8);
            // breakInfo is tested, not looped over: if it isn't 0, one index and one list of pairs
            // follow.
            if (breakInfo) {
                leaders.integer(90, r.BL());
                const int pairs = room(r.BL(), 12);
                for (int k = 0; k < pairs && !r.overrun(); ++k) {
                    p = r.BD3();
                    leaders.point(11, p.x, p.y, p.z);
                    p = r.BD3();
                    leaders.point(12, p.x, p.y, p.z);
                }
            }
            leaders.integer(91, r.BL());
            if (d.r2010()) {
                leaders.integer(170, r.BS());
                leaders.integer(92, leaderColor(r, d.r2004(), [&] { T(); }));
                leaders.handle(340, H());
                leaders.integer(171, r.BL());
                leaders.real(40, r.BD());
                leaders.handle(341, H());
                leaders.integer(93, r.BL());
            }
            leaders.text(305, "}");
        }
        if (d.r2010())
            leaders.integer(271, r.BS());
        leaders.text(303, "}");
    }
    g.real(40, r.BD());
    p3(10);
    g.real(41, r.BD());
    g.real(140, r.BD());
    g.real(145, r.BD());
    g.integer(174, r.BS());
    g.integer(175, r.BS());
    g.integer(176, r.BS());
    g.integer(177, r.BS());
    const int hasText = r.B();
    g.integer(290, hasText);
    if (hasText) {
        g.text(304, T());
        p3(11);
        g.handle(340, H());
        p3(12);
        p3(13);
        g.real(42, r.BD());
        g.real(43, r.BD());
        g.real(44, r.BD());
        g.real(45, r.BD());
        g.integer(170, r.BS());
        color(90);
        g.integer(171, r.BS());
        g.integer(172, r.BS());
        color(91);
        g.real(141, r.BD());
        g.integer(92, r.BL());
        g.integer(291, r.B());
        g.integer(292, r.B());
        g.integer(173, r.BS());
        g.integer(293, r.B());
        g.real(142, r.BD());
        g.real(143, r.BD());
        g.integer(294, r.B());
        const int sizes = room(r.BL(), 2);
        for (int k = 0; k < sizes && !r.overrun(); ++k)
            g.real(144, r.BD());
        g.integer(295, r.B());
    }
    {
        // Read whether or not there was a text: the file stores both flags.
        const int hasBlock = r.B();
        g.integer(296, hasBlock);
        if (hasBlock) {
            g.handle(341, H());
            p3(14);
            p3(15);
            p3(16);
            g.real(46, r.BD());
            color(93);
            for (int k = 0; k < 16; ++k)
                g.real(47, r.BD());
        }
    }
    p3(110);
    p3(111);
    p3(112);
    g.integer(297, r.B());
    g.append(leaders, 0, leaders.size());
    if (d.r2010()) {
        g.integer(272, r.BS());
        g.integer(273, r.BS());
    }
    g.text(301, "}");
    g.handle(340, H());
    g.integer(90, r.BL());
    g.integer(170, r.BS());
    color(91);
    g.handle(341, H());
    g.integer(171, r.BL());
    g.integer(290, r.B());
    g.integer(291, r.B());
    g.real(41, r.BD());
    g.handle(342, H());
    g.real(42, r.BD());
    g.integer(172, r.BS());
    g.handle(343, H());
    g.integer(173, r.BS());
    g.integer(95, r.BS());
    g.integer(174, r.BS());
    g.integer(175, r.BS());
    color(92);
    g.integer(292, r.B());
    g.handle(344, H());
    color(93);
    p3(10);
    g.real(43, r.BD());
    g.integer(176, r.BS());
    g.integer(293, r.B());
    // Files before 2010 list arrowheads here; from 2010 the leader lines above carry a handle of
    // their own for it.
    if (!d.r2010()) {
        const int arrows = room(r.BL(), 1);
        for (int k = 0; k < arrows && !r.overrun(); ++k) {
            g.integer(94, r.B());
            g.handle(345, H());
        }
    }
    const int labels = room(r.BL(), 4);
    for (int k = 0; k < labels && !r.overrun(); ++k) {
        g.handle(330, H());
        g.text(302, T());
        g.integer(177, r.BS());
        g.real(44, r.BD());
    }
    g.integer(294, r.B());
    g.integer(178, r.BS());
    g.integer(179, r.BS());
    g.real(45, r.BD());
    if (d.r2010()) {
        g.integer(271, r.BS());
        g.integer(272, r.BS());
        g.integer(273, r.BS());
    }
    if (d.r2013())
        g.integer(295, r.B());
    begin("MULTILEADER");
    sub("AcDbMLeader");
    out.integer(270, version);
    // Groups go one by one so that some can be dropped. The test also covers the handles inside
    // the leaders, since those were appended to g. A label's 330 is outside the range and stays
    // even when null.
    for (size_t i = 0; i < g.size(); ++i) {
        // Null handles are left out, as the DXF files leave them.
        if ((g.codeAt(i) >= 340 && g.codeAt(i) <= 345) && g.textAt(i) == "0")
            continue;
        out.append(g, i, i + 1);
    }
}

void ObjectWriter::ole2frame() {
    const int version = r.BS();
    const int mode = d.r2000() ? r.BS() : 0;
    int32_t size = r.BL();
    std::vector<uint8_t> data;
    // A size that is 0, negative or larger than the bits left leaves data empty; the entity is
    // still written, with 0 in group 90.
    if (size > 0 && size_t(size) <= r.bitsLeft() / 8) {
        data.resize(size_t(size));
        r.bytes(data.data(), data.size());
    }
    if (d.r2000())
        r.RC();
    begin("OLE2FRAME");
    sub("AcDbOle2Frame");
    out.integer(70, version);
    out.integer(72, mode);
    out.integer(90, int64_t(data.size()));
    // The bytes go out in pieces of up to 127: 300 bytes give 127, 127 and 46.
    for (size_t i = 0; i < data.size(); i += 127)
        out.binary(310, data.data() + i, std::min<size_t>(127, data.size() - i));
    // This text marks the end of the data in DXF.
    out.text(1, "OLE");
}

}  // namespace cad::dwg
