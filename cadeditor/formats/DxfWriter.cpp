/*
 * Turns a Document into a DXF drawing of the 2000 version, leaving the common entities to dxflib
 * and writing several others group by group. A save goes to a temporary file that takes the
 * target's name once it is complete, and the in-memory form is such a save read back. One writer
 * object walks the document in the order of the file: header, tables, blocks, model space
 * entities, then objects. Names and texts pass through a single codec chosen before anything is
 * written, so the declared code page and the bytes agree. Images met among the entities are
 * remembered with their handles, because their definitions belong to the objects at the end.
 */
#include "cadeditor/formats/DxfWriter.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <cmath>
#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "cadeditor/document/HatchPatterns.h"
#include "cadeditor/formats/TextCodec.h"

namespace cad {

namespace {

// The drawing's code page, unless a table name needs characters it lacks: names cannot carry
// \U+ escapes for other readers, so a drawing with Korean names is written as ANSI_949.
QString outputCodePage(const Document& doc) {
    // Only the names kept in tables decide the page; the texts of entities are not looked at. With
    // a drawing in ANSI_1252 and one layer named in Hangul, the first test fails and the second
    // page is tried.
    const TextCodec current(doc.codePage);
    auto fits = [&](const TextCodec& codec) {
        for (const Layer& l : doc.layers())
            if (!codec.canEncode(l.name))
                return false;
        for (const auto& b : doc.blocks())
            if (!codec.canEncode(b->name))
                return false;
        for (const TextStyle& t : doc.textStyles())
            if (!codec.canEncode(t.name))
                return false;
        for (const Linetype& t : doc.linetypes())
            if (!codec.canEncode(t.name))
                return false;
        return true;
    };
    if (fits(current))
        return doc.codePage;
    const QString korean = QStringLiteral("ANSI_949");
    // When neither page covers every name, the drawing keeps its own page, so a switch happens
    // only where it makes all names fit.
    return fits(TextCodec(korean)) ? korean : doc.codePage;
}

// dxflib writes every block's flags as 0; an anonymous block ("*D1", "*U2") keeps its 1, so
// other programs take its name for one and not for a bad name.
class BlockFlagsWriter : public DL_WriterA {
public:
    using DL_WriterA::DL_WriterA;
    // Both string overloads are overridden so that a block's marker and name are seen whichever
    // one dxflib calls. A null value is watched as an empty string, while the base class still
    // gets the original pointer.
    void dxfString(int gc, const char* value) const override {
        observe(gc, value ? value : "");
        DL_WriterA::dxfString(gc, value);
    }
    void dxfString(int gc, const std::string& value) const override {
        observe(gc, value);
        DL_WriterA::dxfString(gc, value);
    }
    void dxfInt(int gc, int value) const override {
        // The name sets the mark and the next integer uses it up, whatever its code. So only a 70
        // that is the first integer after an anonymous block's name gets the bit, and the 70s of
        // layers or polylines stay as they are.
        if (gc == 70 && m_anonymous)
            value |= 1;
        m_anonymous = false;
        DL_WriterA::dxfInt(gc, value);
    }

private:
    void observe(int gc, const std::string& value) const {
        // The name counts only if the string just before it was the AcDbBlockBegin marker, so
        // m_blockBegin must be read here before the line below replaces it. "*D1" passes; a lone
        // "*", "*Model_Space" in any case and names beginning with "*Paper_Space", such as
        // "*Paper_Space0", do not.
        m_anonymous = gc == 2 && m_blockBegin && value.size() > 1 && value[0] == '*' &&
                      QString::fromStdString(value).compare(QLatin1String("*Model_Space"),
                                                            Qt::CaseInsensitive) != 0 &&
                      !QString::fromStdString(value).startsWith(QLatin1String("*Paper_Space"),
                                                                Qt::CaseInsensitive);
        m_blockBegin = gc == 100 && value == "AcDbBlockBegin";
    }
    // Mutable because the overridden dxflib methods are const, yet have to carry state from one
    // group to the next.
    mutable bool m_blockBegin = false;
    mutable bool m_anonymous = false;
};

// Writes one document once. It keeps references to the document, the dxflib object and the writer,
// so all three must outlive it, and m_images is never cleared, so a second write() would repeat
// the image definitions.
class DrawingWriter {
public:
    DrawingWriter(const Document& document, DL_Dxf& dxf, DL_WriterA& dw)
        : m_doc(document), m_dxf(dxf), m_dw(dw), m_codec(outputCodePage(document)) {}

    void write();

private:
    std::string text(const QString& s) const { return m_codec.encode(s); }
    DL_Attributes attributes(const Entity& e) const;
    void writeTables();
    void writeBlocks();
    void writeEntity(const Entity& e);
    void writeLwPolyline(const PolylineEntity& e, const DL_Attributes& a);
    void writeHatch(const HatchEntity& e, const DL_Attributes& a);
    void writeMText(const MTextEntity& e, const DL_Attributes& a);
    void writeDimension(const DimensionEntity& e, const DL_Attributes& a);
    // The document is flat, so a z of 0 is added where the format wants a full point.
    void coord(int code, Point2 p) const { m_dw.coord(code, p.x, p.y, 0.0); }
    // Radius (or axis ratio), angles and direction of a hatch boundary's arc or elliptic arc.
    void arcPart(const HatchEdge& edge) const {
        m_dw.dxfReal(40, edge.radius);
        m_dw.dxfReal(50, edge.startAngle);
        m_dw.dxfReal(51, edge.endAngle);
        m_dw.dxfInt(73, edge.ccw ? 1 : 0);
    }
    // The head of an entity that is written here rather than by dxflib.
    void beginEntity(const char* type, const char* subclass, const DL_Attributes& a) const {
        // The order matters: the type, the common AcDbEntity part with layer, colour and linetype,
        // then the marker of the subclass. The groups a caller writes next are read as belonging
        // to that subclass.
        m_dw.entity(type);
        m_dw.dxfString(100, "AcDbEntity");
        m_dw.entityAttributes(a);
        m_dw.dxfString(100, subclass);
    }
    void point(int code, Point2 p) const {  // x and y only, as hatch boundaries have them
        m_dw.dxfReal(code, p.x);
        // DXF numbers a point's y ten above its x: code 10 gives 10 and 20, code 11 gives 11 and
        // 21.
        m_dw.dxfReal(code + 10, p.y);
    }

    const Document& m_doc;
    DL_Dxf& m_dxf;
    DL_WriterA& m_dw;
    TextCodec m_codec;
    // Filled by writeEntity and read at the end of write(). The pointers refer to entities owned
    // by the document, which must not change in between.
    std::vector<std::pair<unsigned long, const ImageEntity*>> m_images;
};

DL_Attributes DrawingWriter::attributes(const Entity& e) const {
    // An index outside the layer table falls back to layer 0, so the document needs at least one
    // layer.
    const int layer =
        e.layer >= 0 && e.layer < static_cast<int>(m_doc.layers().size()) ? e.layer : 0;
    // BYLAYER also covers an index that is neither the by-block value nor a place in the linetype
    // table, so a stale index still gives a valid name.
    std::string linetype = "BYLAYER";
    if (e.linetype == Entity::kLinetypeByBlock)
        linetype = "BYBLOCK";
    else if (e.linetype >= 0 && e.linetype < static_cast<int>(m_doc.linetypes().size()))
        linetype = text(m_doc.linetypes()[e.linetype].name);
    // A colour of -1 tells dxflib that there is no true colour, and only the index is written.
    DL_Attributes a(text(m_doc.layers()[layer].name), e.color.index,
                    e.color.hasTrueColor ? static_cast<int>(e.color.rgb) : -1, e.lineweight,
                    linetype);
    return a;
}

void DrawingWriter::write() {
    // dxflib leaves the header section open after its own variables, so those below still belong
    // to it, up to the sectionEnd that follows the extents. Each variable is a 9 with its name
    // followed by its value.
    m_dxf.writeHeader(m_dw);
    m_dw.dxfString(9, "$DWGCODEPAGE");
    m_dw.dxfString(3, m_codec.dxfCodePage().toStdString());
    m_dw.dxfString(9, "$INSUNITS");
    m_dw.dxfInt(70, m_doc.insUnits);
    m_dw.dxfString(9, "$LTSCALE");
    m_dw.dxfReal(40, m_doc.linetypeScale);
    m_dw.dxfString(9, "$CLAYER");
    m_dw.dxfString(8, text(m_doc.layers()[m_doc.currentLayer()].name));
    const Box extents = m_doc.extents();
    // An empty drawing has no meaningful corners, so both extent variables are left out together.
    if (!extents.isEmpty()) {
        m_dw.dxfString(9, "$EXTMIN");
        m_dw.coord(10, extents.minX, extents.minY, 0.0);
        m_dw.dxfString(9, "$EXTMAX");
        m_dw.coord(10, extents.maxX, extents.maxY, 0.0);
    }
    m_dw.sectionEnd();
    writeTables();
    writeBlocks();
    m_dw.sectionEntities();
    for (const auto& e : m_doc.modelSpace())
        writeEntity(*e);
    m_dw.sectionEnd();
    m_dxf.writeObjects(m_dw);
    // This has to come after blocks and entities, since both can add images. Each definition is
    // written under the handle that writeImage returned for its entity, which is what ties the two
    // together; here the data also carries the path of the picture.
    for (const auto& [handle, image] : m_images) {
        DL_ImageData data(std::string(), image->position.x, image->position.y, 0.0, image->u.x,
                          image->u.y, 0.0, image->v.x, image->v.y, 0.0, image->pixelWidth,
                          image->pixelHeight, image->brightness, image->contrast, image->fade);
        data.ref = text(image->path);
        m_dxf.writeImageDef(m_dw, static_cast<int>(handle), data);
    }
    m_dxf.writeObjectsEnd(m_dw);
    m_dw.dxfEOF();
}

void DrawingWriter::writeTables() {
    m_dw.sectionTables();
    m_dxf.writeVPort(m_dw);
    std::vector<const Linetype*> linetypes;
    for (const Linetype& lt : m_doc.linetypes()) {
        const QString upper = lt.name.toUpper();
        // These three are written by hand below, so the document's own copies, in any case, are
        // skipped to avoid double entries. With Continuous, ByLayer and DASHED in the document,
        // one is kept and the table count is 1 + 3 = 4.
        if (upper != QLatin1String("BYLAYER") && upper != QLatin1String("BYBLOCK") &&
            upper != QLatin1String("CONTINUOUS"))
            linetypes.push_back(&lt);
    }
    m_dw.tableLinetypes(static_cast<int>(linetypes.size()) + 3);
    m_dxf.writeLinetype(m_dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    m_dxf.writeLinetype(m_dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    m_dxf.writeLinetype(m_dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    for (const Linetype* lt : linetypes) {
        // A copy, because dxflib takes the pattern as a pointer to non-const doubles while the
        // document is const. It has to live until writeLinetype has returned.
        std::vector<double> dashes = lt->dashes;
        double length = 0.0;
        // Gaps are negative, so the pattern length is the sum of absolute values: 12, -6 gives 18,
        // not 6.
        for (double d : dashes)
            length += std::abs(d);
        m_dxf.writeLinetype(m_dw, DL_LinetypeData(text(lt->name), text(lt->description), 0,
                                                  static_cast<int>(dashes.size()), length,
                                                  dashes.empty() ? nullptr : dashes.data()));
    }
    m_dw.tableEnd();
    m_dw.tableLayers(static_cast<int>(m_doc.layers().size()));
    for (const Layer& layer : m_doc.layers()) {
        std::string linetype = "CONTINUOUS";
        if (layer.linetype >= 0 && layer.linetype < static_cast<int>(m_doc.linetypes().size()))
            linetype = text(m_doc.linetypes()[layer.linetype].name);
        // Bit 1 is frozen and bit 4 is locked, so a layer that is both gets 5. Being off is no
        // flag and is passed separately.
        int flags = (layer.frozen ? 1 : 0) | (layer.locked ? 4 : 0);
        DL_LayerData data(text(layer.name), flags, !layer.on);
        // dxflib writes a layer that is off with a negative colour.
        DL_Attributes a("", layer.color.index,
                        layer.color.hasTrueColor ? static_cast<int>(layer.color.rgb) : -1,
                        layer.lineweight, linetype);
        m_dxf.writeLayer(m_dw, data, a);
    }
    m_dw.tableEnd();
    m_dw.tableStyle(static_cast<int>(m_doc.textStyles().size()));
    for (const TextStyle& style : m_doc.textStyles()) {
        DL_StyleData data(text(style.name), style.flags, style.fixedHeight, style.widthFactor,
                          style.oblique, 0, 2.5, text(style.fontFile), text(style.bigFontFile));
        m_dxf.writeStyle(m_dw, data);
    }
    m_dw.tableEnd();
    m_dxf.writeView(m_dw);
    m_dxf.writeUcs(m_dw);
    m_dw.tableAppid(1);
    m_dxf.writeAppid(m_dw, "ACAD");
    m_dw.tableEnd();
    m_dxf.writeDimStyle(m_dw, 2.5, 0.625, 0.625, 0.625, 2.5);
    m_dxf.writeBlockRecord(m_dw);
    // The call above has opened the table and written the records of the standard spaces, so only
    // the other blocks follow. The condition must stay the same as in writeBlocks, or a block
    // would lack its record or a record its block.
    for (const auto& block : m_doc.blocks()) {
        if (block->isModelSpace() ||
            block->name.compare(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) == 0)
            continue;
        m_dxf.writeBlockRecord(m_dw, text(block->name));
    }
    m_dw.tableEnd();
    m_dw.sectionEnd();
}

void DrawingWriter::writeBlocks() {
    m_dw.sectionBlocks();
    // Negative when the document has no paper space; the block itself is written in either case,
    // then without entities.
    const int paper = m_doc.blockIndex(QStringLiteral("*Paper_Space"));
    // Left empty because the model space entities go to the ENTITIES section; writing them here
    // too would double them.
    m_dxf.writeBlock(m_dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    m_dxf.writeEndBlock(m_dw, "*Model_Space");
    m_dxf.writeBlock(m_dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    if (paper >= 0)
        for (const auto& e : m_doc.block(paper).entities)
            writeEntity(*e);
    m_dxf.writeEndBlock(m_dw, "*Paper_Space");
    for (const auto& block : m_doc.blocks()) {
        if (block->isModelSpace() ||
            block->name.compare(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) == 0)
            continue;
        const std::string name = text(block->name);
        m_dxf.writeBlock(m_dw,
                         DL_BlockData(name, block->flags & ~4, block->base.x, block->base.y, 0.0));
        // Entities in blocks take the same path as those in model space, so an image inside a
        // block also ends up in m_images.
        for (const auto& e : block->entities)
            writeEntity(*e);
        m_dxf.writeEndBlock(m_dw, name);
    }
    m_dw.sectionEnd();
}

// Chooses the writer by type; each cast relies on type() matching the real class. Layer, colour
// and linetype are worked out once for whichever branch runs.
void DrawingWriter::writeEntity(const Entity& entity) {
    const DL_Attributes a = attributes(entity);
    switch (entity.type()) {
        case EntityType::Line: {
            const auto& e = static_cast<const LineEntity&>(entity);
            m_dxf.writeLine(m_dw, DL_LineData(e.start.x, e.start.y, 0.0, e.end.x, e.end.y, 0.0), a);
            break;
        }
        case EntityType::Point: {
            const auto& e = static_cast<const PointEntity&>(entity);
            m_dxf.writePoint(m_dw, DL_PointData(e.position.x, e.position.y, 0.0), a);
            break;
        }
        case EntityType::Circle: {
            const auto& e = static_cast<const CircleEntity&>(entity);
            m_dxf.writeCircle(m_dw, DL_CircleData(e.center.x, e.center.y, 0.0, e.radius), a);
            break;
        }
        case EntityType::Arc: {
            const auto& e = static_cast<const ArcEntity&>(entity);
            m_dxf.writeArc(
                m_dw, DL_ArcData(e.center.x, e.center.y, 0.0, e.radius, e.startAngle, e.endAngle),
                a);
            break;
        }
        case EntityType::Ellipse: {
            const auto& e = static_cast<const EllipseEntity&>(entity);
            m_dxf.writeEllipse(
                m_dw,
                DL_EllipseData(e.center.x, e.center.y, 0.0, e.majorAxis.x, e.majorAxis.y, 0.0,
                               e.ratio, e.startParam, e.endParam),
                a);
            break;
        }
        case EntityType::Polyline:
            writeLwPolyline(static_cast<const PolylineEntity&>(entity), a);
            break;
        case EntityType::Spline: {
            const auto& e = static_cast<const SplineEntity&>(entity);
            // The head announces how many knots, control points and fit points follow, so the
            // loops below must write exactly those numbers, in this order.
            m_dxf.writeSpline(m_dw,
                              DL_SplineData(e.degree, static_cast<int>(e.knots.size()),
                                            static_cast<int>(e.controlPoints.size()),
                                            static_cast<int>(e.fitPoints.size()), e.flags),
                              a);
            for (double k : e.knots)
                m_dxf.writeKnot(m_dw, DL_KnotData(k));
            // Weights may be fewer than control points, and the missing ones count as 1: with four
            // points and two weights, the last two points get 1.0.
            for (size_t i = 0; i < e.controlPoints.size(); ++i)
                m_dxf.writeControlPoint(
                    m_dw, DL_ControlPointData(e.controlPoints[i].x, e.controlPoints[i].y, 0.0,
                                              i < e.weights.size() ? e.weights[i] : 1.0));
            for (const Point2& p : e.fitPoints)
                m_dxf.writeFitPoint(m_dw, DL_FitPointData(p.x, p.y, 0.0));
            break;
        }
        case EntityType::Text: {
            const auto& e = static_cast<const TextEntity&>(entity);
            // dxflib takes the text angle in radians and writes degrees, so the document's degrees
            // are converted first.
            DL_TextData data(e.position.x, e.position.y, 0.0, e.alignPoint.x, e.alignPoint.y, 0.0,
                             e.height, e.widthFactor, e.generationFlags, e.hJustify, e.vJustify,
                             text(e.text), text(e.style), degToRad(e.rotation));
            if (data.style.empty())
                data.style = "Standard";
            m_dxf.writeText(m_dw, data, a);
            break;
        }
        case EntityType::MText:
            writeMText(static_cast<const MTextEntity&>(entity), a);
            break;
        case EntityType::Hatch:
            writeHatch(static_cast<const HatchEntity&>(entity), a);
            break;
        case EntityType::Solid: {
            const auto& e = static_cast<const SolidEntity&>(entity);
            const Point2* c = e.corners;
            if (e.trace) {
                m_dxf.writeTrace(m_dw,
                                 DL_TraceData(c[0].x, c[0].y, 0, c[1].x, c[1].y, 0, c[2].x, c[2].y,
                                              0, c[3].x, c[3].y, 0),
                                 a);
            } else {
                m_dxf.writeSolid(m_dw,
                                 DL_SolidData(c[0].x, c[0].y, 0, c[1].x, c[1].y, 0, c[2].x, c[2].y,
                                              0, c[3].x, c[3].y, 0),
                                 a);
            }
            break;
        }
        case EntityType::Insert: {
            const auto& e = static_cast<const InsertEntity&>(entity);
            // An insert whose block index is out of range has no name to refer to, so the whole
            // entity is left out.
            if (e.block < 0 || e.block >= static_cast<int>(m_doc.blocks().size()))
                break;
            DL_InsertData data(text(m_doc.block(e.block).name), e.position.x, e.position.y, 0.0,
                               e.scaleX, e.scaleY, 1.0, e.rotation, e.columns, e.rows,
                               e.columnSpacing, e.rowSpacing);
            m_dxf.writeInsert(m_dw, data, a);
            break;
        }
        case EntityType::Dimension:
            writeDimension(static_cast<const DimensionEntity&>(entity), a);
            break;
        case EntityType::Viewport: {
            const auto& e = static_cast<const ViewportEntity&>(entity);
            beginEntity("VIEWPORT", "AcDbViewport", a);
            coord(10, e.center);
            m_dw.dxfReal(40, e.width);
            m_dw.dxfReal(41, e.height);
            m_dw.dxfInt(68, e.status);
            m_dw.dxfInt(69, e.number);
            coord(12, e.viewCenter);
            m_dw.dxfReal(45, e.viewHeight);
            break;
        }
        case EntityType::Image: {
            const auto& e = static_cast<const ImageEntity&>(entity);
            DL_ImageData data(std::string(), e.position.x, e.position.y, 0.0, e.u.x, e.u.y, 0.0,
                              e.v.x, e.v.y, 0.0, e.pixelWidth, e.pixelHeight, e.brightness,
                              e.contrast, e.fade);
            // The entity is written now with an empty path. Its returned handle is kept so that
            // write() can add the definition holding the path later.
            const unsigned long handle = m_dxf.writeImage(m_dw, data, a);
            m_images.emplace_back(handle, &e);
            break;
        }
    }
}

void DrawingWriter::writeLwPolyline(const PolylineEntity& e, const DL_Attributes& a) {
    beginEntity("LWPOLYLINE", "AcDbPolyline", a);
    m_dw.dxfInt(90, static_cast<int>(e.vertices.size()));
    m_dw.dxfInt(70, e.closed ? 1 : 0);
    // Either one width for the whole line is written (43) or a pair per vertex (40 and 41), never
    // both. With a constant width of 2, pairs (2, 2) and (2, 5) make it varying, while (2, 2)
    // throughout does not.
    bool varying = false;
    for (size_t i = 0; i < e.widths.size(); ++i)
        varying = varying || e.widths[i].first != e.constantWidth ||
                  e.widths[i].second != e.constantWidth;
    if (!varying)
        m_dw.dxfReal(43, e.constantWidth);
    for (size_t i = 0; i < e.vertices.size(); ++i) {
        const PolylineVertex& v = e.vertices[i];
        // The point opens a new vertex for the reader, so widths and bulge must come after it to
        // count for that vertex.
        point(10, v.p);
        if (varying) {
            m_dw.dxfReal(40, e.startWidth(i));
            m_dw.dxfReal(41, e.endWidth(i));
        }
        // A missing bulge reads as 0, a straight segment, so zeros need not be written.
        if (v.bulge != 0.0)
            m_dw.dxfReal(42, v.bulge);
    }
}

// dxflib's own MTEXT writer scales the rotation twice, so MTEXT is written here.
void DrawingWriter::writeMText(const MTextEntity& e, const DL_Attributes& a) {
    beginEntity("MTEXT", "AcDbMText", a);
    coord(10, e.position);
    m_dw.dxfReal(40, e.height);
    m_dw.dxfReal(41, e.width);
    m_dw.dxfInt(71, e.attachment);
    m_dw.dxfInt(72, e.drawingDirection);
    // Chunks of at most 250 bytes, cut between characters so no multibyte sequence is split.
    std::string chunk;
    for (int i = 0; i < e.text.size(); ++i) {
        // A surrogate pair is encoded as one character, and the index then skips its second half.
        // Half a pair alone could not be encoded.
        const int length = e.text[i].isHighSurrogate() && i + 1 < e.text.size() ? 2 : 1;
        const std::string piece = text(e.text.mid(i, length));
        i += length - 1;
        // The test comes before the append, so a full chunk goes out first: 249 bytes plus a
        // character of 2 bytes would make 251, so the 249 are written as a 3 and the character
        // starts the next chunk.
        if (chunk.size() + piece.size() > 250) {
            m_dw.dxfString(3, chunk);
            chunk.clear();
        }
        chunk += piece;
    }
    // The last chunk always goes out as 1, even when empty; that group ends the text begun by the
    // 3s.
    m_dw.dxfString(1, chunk);
    m_dw.dxfString(7, e.style.isEmpty() ? std::string("Standard") : text(e.style));
    m_dw.dxfReal(50, e.rotation);
    m_dw.dxfInt(73, e.lineSpacingStyle);
    m_dw.dxfReal(44, e.lineSpacingFactor);
}

void DrawingWriter::writeHatch(const HatchEntity& e, const DL_Attributes& a) {
    beginEntity("HATCH", "AcDbHatch", a);
    // A hatch has an elevation point, of which only z counts, and a normal. The values 0 and (0,
    // 0, 1) put it flat in the drawing plane.
    m_dw.coord(10, 0.0, 0.0, 0.0);
    m_dw.dxfReal(210, 0.0);
    m_dw.dxfReal(220, 0.0);
    m_dw.dxfReal(230, 1.0);
    m_dw.dxfString(2, text(e.solid ? QStringLiteral("SOLID") : e.pattern));
    m_dw.dxfInt(70, e.solid ? 1 : 0);
    m_dw.dxfInt(71, 0);
    m_dw.dxfInt(91, static_cast<int>(e.loops.size()));
    for (const HatchLoop& loop : e.loops) {
        // Only a loop made of a single polyline edge can use the compact polyline form; every
        // other loop is written edge by edge.
        const bool polyline = loop.edges.size() == 1 && loop.edges[0].type == HatchEdge::Polyline;
        if (polyline) {
            const HatchEdge& edge = loop.edges[0];
            bool bulges = false;
            for (const PolylineVertex& v : edge.vertices)
                bulges = bulges || v.bulge != 0.0;
            // Group 92 adds up bits: 1 for an external loop and 2 for a polyline one. The edge
            // form below therefore writes 1.
            m_dw.dxfInt(92, 3);
            // Announces whether each vertex carries a 42. If it is 1, all vertices must have one,
            // including those with a bulge of 0, so the same flag steers the loop.
            m_dw.dxfInt(72, bulges ? 1 : 0);
            m_dw.dxfInt(73, edge.closed ? 1 : 0);
            m_dw.dxfInt(93, static_cast<int>(edge.vertices.size()));
            for (const PolylineVertex& v : edge.vertices) {
                point(10, v.p);
                if (bulges)
                    m_dw.dxfReal(42, v.bulge);
            }
        } else {
            m_dw.dxfInt(92, 1);
            int count = 0;
            // The count must match the edges really written, so it leaves out the same type that
            // the loop below skips: line, polyline, arc gives 2.
            for (const HatchEdge& edge : loop.edges)
                count += edge.type != HatchEdge::Polyline;
            m_dw.dxfInt(93, count);
            for (const HatchEdge& edge : loop.edges) {
                if (edge.type == HatchEdge::Polyline)
                    continue;
                // The enum's value goes into the file as it is, so its numbers have to stay those
                // DXF uses for edge types.
                m_dw.dxfInt(72, edge.type);
                switch (edge.type) {
                    case HatchEdge::Line:
                        point(10, edge.p1);
                        point(11, edge.p2);
                        break;
                    case HatchEdge::Arc:
                        point(10, edge.p1);
                        arcPart(edge);
                        break;
                    case HatchEdge::EllipseArc:
                        point(10, edge.p1);
                        // Group 11 is the end of the major axis measured from the centre, so p2 is
                        // a vector here and not a position as it is for a line.
                        point(11, edge.p2);
                        arcPart(edge);
                        break;
                    case HatchEdge::Spline:
                        m_dw.dxfInt(94, edge.degree);
                        // Zeros for rational and periodic: the edge is written without weights, so
                        // the reader must not expect a 42 for its points.
                        m_dw.dxfInt(73, 0);
                        m_dw.dxfInt(74, 0);
                        m_dw.dxfInt(95, static_cast<int>(edge.knots.size()));
                        m_dw.dxfInt(96, static_cast<int>(edge.controlPoints.size()));
                        for (double k : edge.knots)
                            m_dw.dxfReal(40, k);
                        for (const Point2& p : edge.controlPoints) {
                            point(10, p);
                        }
                        break;
                    case HatchEdge::Polyline:
                        break;
                }
            }
        }
        // No source objects are listed for the loop, in keeping with the 71 of 0 above that marks
        // the hatch as not associative.
        m_dw.dxfInt(97, 0);
    }
    m_dw.dxfInt(75, 1);
    m_dw.dxfInt(76, 1);
    // A solid fill ends its pattern part here; angle, scale and definition lines exist only for
    // patterns.
    if (!e.solid) {
        m_dw.dxfReal(52, e.patternAngle);
        m_dw.dxfReal(41, e.patternScale);
        m_dw.dxfInt(77, 0);
        // The file carries the pattern's lines themselves, worked out from name, scale and angle,
        // besides the name. The counts in 78 and 79 must equal the lines and dashes written after
        // them.
        const std::vector<HatchPatternLine> lines =
            hatchPatternLines(e.pattern, e.patternScale, e.patternAngle);
        m_dw.dxfInt(78, static_cast<int>(lines.size()));
        for (const HatchPatternLine& line : lines) {
            m_dw.dxfReal(53, line.angle);
            m_dw.dxfReal(43, line.origin.x);
            m_dw.dxfReal(44, line.origin.y);
            m_dw.dxfReal(45, line.offset.x);
            m_dw.dxfReal(46, line.offset.y);
            m_dw.dxfInt(79, static_cast<int>(line.dashes.size()));
            for (double d : line.dashes)
                m_dw.dxfReal(49, d);
        }
    }
    // No seed points follow.
    m_dw.dxfInt(98, 0);
}

void DrawingWriter::writeDimension(const DimensionEntity& e, const DL_Attributes& a) {
    beginEntity("DIMENSION", "AcDbDimension", a);
    // Names the block that holds the dimension's drawn picture; with an index out of range the
    // group is left out.
    if (e.block >= 0 && e.block < static_cast<int>(m_doc.blocks().size()))
        m_dw.dxfString(2, text(m_doc.block(e.block).name));
    coord(10, e.definitionPoint);
    coord(11, e.textMidpoint);
    // The low four bits are the type and always come from dimType, the higher ones from flags, so
    // old type bits cannot mix in. Type 2 with flags 163 gives 160 | 2 = 162.
    m_dw.dxfInt(70, e.dimType | (e.flags & ~0x0F));
    m_dw.dxfInt(71, e.attachment);
    m_dw.dxfString(1, text(e.text));
    m_dw.dxfString(3, text(e.style));
    switch (e.dimType) {
        // Rotated (0) and aligned (1) share the aligned subclass and its points. The rotated one
        // adds its own marker, which must come after the angle.
        case 0:
        case 1:
            m_dw.dxfString(100, "AcDbAlignedDimension");
            coord(13, e.point13);
            coord(14, e.point14);
            // Aligned too: readers that measure from 13, 14 and 50 (ezdxf) then agree.
            if (e.dimType == 0 || e.angle != 0.0)
                m_dw.dxfReal(50, e.angle);
            if (e.dimType == 0)
                m_dw.dxfString(100, "AcDbRotatedDimension");
            break;
        case 2:
            m_dw.dxfString(100, "AcDb2LineAngularDimension");
            coord(13, e.point13);
            coord(14, e.point14);
            coord(15, e.point15);
            coord(16, e.point16);
            break;
        case 3:
        case 4:
            m_dw.dxfString(100, e.dimType == 3 ? "AcDbDiametricDimension" : "AcDbRadialDimension");
            coord(15, e.point15);
            m_dw.dxfReal(40, e.leaderLength);
            break;
        case 5:
            m_dw.dxfString(100, "AcDb3PointAngularDimension");
            coord(13, e.point13);
            coord(14, e.point14);
            coord(15, e.point15);
            break;
        case 6:
            m_dw.dxfString(100, "AcDbOrdinateDimension");
            coord(13, e.point13);
            coord(14, e.point14);
            break;
        // An unknown type keeps the common part alone, without a subclass of its own.
        default:
            break;
    }
}

}  // namespace

// Returns true only once the finished file bears the target's name. On failure it returns false
// with a message for the user; error may be null.
bool DxfWriter::writeFile(const Document& document, const QString& path, QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    // A path ending in a slash has no file name and is refused here, before anything is created.
    const QString name = QFileInfo(path).fileName();
    if (path.isEmpty() || name.isEmpty()) {
        *error = QStringLiteral("도면을 저장할 수 없습니다: 파일 이름이 없습니다");
        return false;
    }
    // Written beside the target and renamed over it, so a failed save leaves the old file.
    const QString temporary = path + QStringLiteral(".saving");
    {
        DL_Dxf dxf;
        auto dw = std::make_unique<BlockFlagsWriter>(temporary.toLocal8Bit().constData(),
                                                     DL_VERSION_2000);
        if (dw->openFailed()) {
            *error =
                QStringLiteral("'%1' 도면을 저장할 수 없습니다: 그 폴더에 파일을 만들 수 없습니다")
                    .arg(name);
            return false;
        }
        DrawingWriter writer(document, dxf, *dw);
        writer.write();
        dw->close();
    }
    QFile written(temporary);
    // Size 0 also covers a file that does not exist, so both cases end as a failed write before
    // the target is touched.
    if (written.size() == 0) {
        written.remove();
        *error = QStringLiteral("'%1' 도면을 저장할 수 없습니다: 쓰기에 실패했습니다").arg(name);
        return false;
    }
    if (std::rename(temporary.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0) {
        // The temporary file is removed on this path too, so that a failed save does not leave it
        // beside the drawing.
        written.remove();
        *error =
            QStringLiteral("'%1' 도면을 저장할 수 없습니다: 파일을 바꿀 수 없습니다").arg(name);
        return false;
    }
    return true;
}

// An empty string means failure, since writeFile does not accept an empty file as a success.
std::string DxfWriter::toBytes(const Document& document, QString* error) {
    // dxflib writes to files only: through one in a private folder.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (error)
            *error = QStringLiteral("임시 폴더를 만들 수 없습니다");
        return {};
    }
    // The folder and the file in it are deleted when this function returns, so the bytes are read
    // into memory before that.
    const QString path = folder.filePath(QStringLiteral("fragment.dxf"));
    if (!writeFile(document, path, error))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

}  // namespace cad
