#include "cadeditor/formats/DxfReader.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <QFileInfo>

#include "cadeditor/document/Curves.h"
#include "cadeditor/formats/DxfGroupReader.h"
#include "cadeditor/formats/FileSniffer.h"
#include "cadeditor/formats/TextCodec.h"

namespace cad {

namespace {

double toReal(const std::string& v) {
    return std::strtod(v.c_str(), nullptr);
}
long toInt(const std::string& v) {
    return std::strtol(v.c_str(), nullptr, 10);
}

// Attributes of an entity that this reader parses itself.
struct OwnAttributes {
    std::string layer = "0";
    std::string linetype = "BYLAYER";
    int color = 256;
    int color24 = -1;
    int lineweight = -1;

    bool take(int code, const std::string& v) {
        switch (code) {
            case 8:
                layer = v;
                return true;
            case 6:
                linetype = v;
                return true;
            case 62:
                color = static_cast<int>(toInt(v));
                return true;
            case 420:
                color24 = static_cast<int>(toInt(v));
                return true;
            case 370:
                lineweight = static_cast<int>(toInt(v));
                return true;
            default:
                return false;
        }
    }
    DL_Attributes attributes() const {
        return DL_Attributes(layer, color, color24, lineweight, linetype);
    }
};

// Entities whose data dxflib passes on incompletely (widths, boundary paths, dimension blocks)
// are read here from their groups.
enum class OwnKind { None, LwPolyline, Hatch, Dimension, Spline, Viewport };

class DrawingBuilder : public DL_CreationAdapter {
public:
    explicit DrawingBuilder(Document& document)
        : m_doc(document), m_codec(std::make_unique<TextCodec>()) {}

    bool run(DxfGroupReader& groups, QString* error);

    // DL_CreationAdapter
    void addLayer(const DL_LayerData& data) override;
    void addLinetype(const DL_LinetypeData& data) override;
    void addLinetypeDash(double length) override;
    void addTextStyle(const DL_StyleData& data) override;
    void addBlock(const DL_BlockData& data) override;
    void endBlock() override;
    void addPoint(const DL_PointData& data) override;
    void addLine(const DL_LineData& data) override;
    void addArc(const DL_ArcData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addEllipse(const DL_EllipseData& data) override;
    void addPolyline(const DL_PolylineData& data) override;
    void addVertex(const DL_VertexData& data) override;
    void endSequence() override;
    void addInsert(const DL_InsertData& data) override;
    void addTrace(const DL_TraceData& data) override;
    void addSolid(const DL_SolidData& data) override;
    void addMTextChunk(const std::string& text) override;
    void addMText(const DL_MTextData& data) override;
    void addText(const DL_TextData& data) override;
    void addAttribute(const DL_AttributeData& data) override;
    void addImage(const DL_ImageData& data) override;
    void linkImage(const DL_ImageDefData& data) override;
    void setVariableInt(const std::string& key, int value, int code) override;
    void setVariableDouble(const std::string& key, double value, int code) override;

private:
    void observe(int code, const std::string& value);
    void beginEntity(const std::string& type);
    void finishOwnEntity();
    void ownGroup(int code, const std::string& value);
    void hatchGroup(int code, const std::string& value);
    template <typename T>
    T* add(std::unique_ptr<T> entity, const DL_Attributes& attributes);
    template <typename T>
    T* add(std::unique_ptr<T> entity) {
        return add(std::move(entity), getAttributes());
    }
    void applyAttributes(Entity& e, const DL_Attributes& a);
    QString decode(const std::string& s) const { return m_codec->decode(s); }
    // Style names repeat on every text: one shared string for each.
    QString styleName(const std::string& s) {
        if (s.empty())
            return m_standardStyle;
        auto it = m_styleNames.find(s);
        if (it == m_styleNames.end())
            it = m_styleNames.emplace(s, decode(s)).first;
        return it->second;
    }
    bool mirrored() const { return m_extrusionZ < 0; }
    void finishDrawing();

    Document& m_doc;
    std::unique_ptr<TextCodec> m_codec;
    QString m_codePage = QStringLiteral("ANSI_1252");
    bool m_utf8 = false;
    EntityList m_model;
    int m_block = -1;
    std::string m_section;
    std::string m_entityType;
    std::string m_lastVariable;
    std::string m_currentLayer;  // $CLAYER
    bool m_expectSectionName = false;
    bool m_paperSpace = false;
    double m_extrusionZ = 1.0;
    double m_oblique = 0.0;
    bool m_hasDirection = false;
    Point2 m_direction;
    int m_entityFlags = 0;
    double m_startWidth = 0.0, m_endWidth = 0.0;
    std::string m_layerName;
    int m_layerIndex = 0;
    bool m_layerPlot = true;
    std::string m_mtextChunks;
    PolylineEntity* m_polyline = nullptr;
    bool m_polylineSkipVertices = false;
    Linetype* m_linetype = nullptr;
    std::unordered_map<std::string, std::vector<ImageEntity*>> m_images;
    std::unordered_map<std::string, std::string> m_blockRecords;  // handle -> name
    std::unordered_map<std::string, QString> m_styleNames;
    const QString m_standardStyle = QStringLiteral("Standard");
    std::string m_recordHandle, m_recordName;
    struct PendingLayout {
        std::string name, blockRecord;
        int tabOrder = 0;
        bool afterSubclass = false;
    };
    std::vector<PendingLayout> m_layouts;

    // The entity read here.
    OwnKind m_own = OwnKind::None;
    OwnAttributes m_ownAttributes;
    std::unique_ptr<PolylineEntity> m_ownPolyline;
    std::unique_ptr<HatchEntity> m_ownHatch;
    std::unique_ptr<DimensionEntity> m_ownDimension;
    std::unique_ptr<SplineEntity> m_ownSpline;
    std::unique_ptr<ViewportEntity> m_ownViewport;
    std::string m_dimensionBlock;
    // Hatch boundary parsing state.
    enum class HatchPhase { Head, Loops, Tail } m_hatchPhase = HatchPhase::Head;
    bool m_hatchPolyLoop = false;
};

template <typename T>
T* DrawingBuilder::add(std::unique_ptr<T> entity, const DL_Attributes& attributes) {
    applyAttributes(*entity, attributes);
    entity->id = m_doc.allocateId();
    T* raw = entity.get();
    if (m_block >= 0 && !(m_doc.block(m_block).isModelSpace())) {
        m_doc.block(m_block).entities.push_back(std::move(entity));
    } else if (m_paperSpace) {
        m_doc.block(m_doc.ensureBlock(QStringLiteral("*Paper_Space")))
            .entities.push_back(std::move(entity));
    } else {
        m_model.push_back(std::move(entity));
    }
    return raw;
}

void DrawingBuilder::applyAttributes(Entity& e, const DL_Attributes& a) {
    const std::string& layer = a.getLayer();
    if (layer != m_layerName) {
        m_layerName = layer;
        m_layerIndex = m_doc.ensureLayer(layer.empty() ? QStringLiteral("0") : decode(layer));
    }
    e.layer = m_layerIndex;
    const int color = a.getColor();
    e.color.index = static_cast<int16_t>(color >= 0 && color <= 256 ? color : 256);
    if (a.getColor24() >= 0) {
        e.color.hasTrueColor = true;
        e.color.rgb = static_cast<uint32_t>(a.getColor24()) & 0xFFFFFFu;
    }
    const int width = a.getWidth();
    e.lineweight = static_cast<int16_t>(width >= -3 && width <= 211 ? width : -1);
    const std::string& lt = a.getLinetype();
    if (lt.empty() || lt == "BYLAYER" || lt == "ByLayer") {
        e.linetype = Entity::kLinetypeByLayer;
    } else if (lt == "BYBLOCK" || lt == "ByBlock") {
        e.linetype = Entity::kLinetypeByBlock;
    } else {
        const QString name = decode(lt);
        int index = m_doc.linetypeIndex(name);
        if (index < 0)
            index = m_doc.addLinetype({name, {}, {}, 0.0});
        e.linetype = index;
    }
}

void DrawingBuilder::setVariableInt(const std::string& key, int value, int) {
    if (key == "$INSUNITS")
        m_doc.insUnits = value;
}

void DrawingBuilder::setVariableDouble(const std::string& key, double value, int) {
    if (key == "$LTSCALE" && value > 0)
        m_doc.linetypeScale = value;
}

void DrawingBuilder::addLayer(const DL_LayerData& data) {
    const int index = m_doc.ensureLayer(decode(data.name));
    Layer& layer = m_doc.layer(index);
    const DL_Attributes a = getAttributes();
    const int color = a.getColor();
    layer.color.index = static_cast<int16_t>(std::clamp(std::abs(color), 1, 255));
    if (a.getColor24() >= 0) {
        layer.color.hasTrueColor = true;
        layer.color.rgb = static_cast<uint32_t>(a.getColor24()) & 0xFFFFFFu;
    }
    layer.on = !data.off && color >= 0;
    layer.frozen = (data.flags & 1) != 0;
    layer.locked = (data.flags & 4) != 0;
    layer.plot = m_layerPlot;
    const int width = a.getWidth();
    layer.lineweight =
        static_cast<int16_t>(width >= 0 && width <= 211 ? width : Entity::kLineweightDefault);
    const QString lt = decode(a.getLinetype());
    layer.linetype = lt.isEmpty() ? -1 : m_doc.linetypeIndex(lt);
    if (!lt.isEmpty() && layer.linetype < 0)
        layer.linetype = m_doc.addLinetype({lt, {}, {}, 0.0});
    m_layerName.clear();
}

void DrawingBuilder::addLinetype(const DL_LinetypeData& data) {
    const int index =
        m_doc.addLinetype({decode(data.name), decode(data.description), {}, data.patternLength});
    m_linetype = const_cast<Linetype*>(&m_doc.linetypes()[index]);
}

void DrawingBuilder::addLinetypeDash(double length) {
    if (m_linetype && m_linetype->dashes.size() < 64)
        m_linetype->dashes.push_back(length);
}

void DrawingBuilder::addTextStyle(const DL_StyleData& data) {
    if (data.name.empty())
        return;
    m_doc.addTextStyle({decode(data.name), decode(data.primaryFontFile), decode(data.bigFontFile),
                        data.fixedTextHeight, data.widthFactor, data.obliqueAngle, data.flags});
}

void DrawingBuilder::addBlock(const DL_BlockData& data) {
    m_block = m_doc.ensureBlock(decode(data.name));
    Block& block = m_doc.block(m_block);
    block.base = {data.bpx, data.bpy};
    block.flags = data.flags;
}

void DrawingBuilder::endBlock() {
    m_block = -1;
}

void DrawingBuilder::addPoint(const DL_PointData& data) {
    auto e = std::make_unique<PointEntity>();
    e->position = {data.x, data.y};
    add(std::move(e));
}

void DrawingBuilder::addLine(const DL_LineData& data) {
    auto e = std::make_unique<LineEntity>();
    e->start = {data.x1, data.y1};
    e->end = {data.x2, data.y2};
    add(std::move(e));
}

void DrawingBuilder::addArc(const DL_ArcData& data) {
    auto e = std::make_unique<ArcEntity>();
    e->center = {data.cx, data.cy};
    e->radius = data.radius;
    e->startAngle = data.angle1;
    e->endAngle = data.angle2;
    if (mirrored()) {
        e->center.x = -e->center.x;
        e->startAngle = 180.0 - data.angle2;
        e->endAngle = 180.0 - data.angle1;
    }
    add(std::move(e));
}

void DrawingBuilder::addCircle(const DL_CircleData& data) {
    auto e = std::make_unique<CircleEntity>();
    e->center = {mirrored() ? -data.cx : data.cx, data.cy};
    e->radius = data.radius;
    add(std::move(e));
}

void DrawingBuilder::addEllipse(const DL_EllipseData& data) {
    auto e = std::make_unique<EllipseEntity>();
    e->center = {data.cx, data.cy};
    e->majorAxis = {data.mx, data.my};
    e->ratio = data.ratio;
    e->startParam = data.angle1;
    e->endParam = data.angle2;
    add(std::move(e));
}

void DrawingBuilder::addPolyline(const DL_PolylineData& data) {
    auto e = std::make_unique<PolylineEntity>();
    e->closed = (data.flags & 1) != 0;
    e->lightweight = false;
    // Meshes and polyface meshes: only their vertices would be shown, which is worse than nothing.
    m_polylineSkipVertices = (data.flags & (16 | 64)) != 0;
    m_polyline = add(std::move(e));
}

void DrawingBuilder::addVertex(const DL_VertexData& data) {
    if (!m_polyline || m_polylineSkipVertices || m_polyline->vertices.size() > 10'000'000)
        return;
    PolylineVertex v;
    v.p = {mirrored() ? -data.x : data.x, data.y};
    v.bulge = std::isfinite(data.bulge) ? data.bulge : 0.0;
    m_polyline->vertices.push_back(v);
    if (m_startWidth != 0.0 || m_endWidth != 0.0 || !m_polyline->widths.empty())
        m_polyline->setWidths(m_polyline->vertices.size() - 1, m_startWidth, m_endWidth);
}

void DrawingBuilder::endSequence() {
    m_polyline = nullptr;
}

void DrawingBuilder::addInsert(const DL_InsertData& data) {
    if (data.name.empty())
        return;
    auto e = std::make_unique<InsertEntity>();
    e->block = m_doc.ensureBlock(decode(data.name));
    e->position = {data.ipx, data.ipy};
    e->scaleX = data.sx == 0.0 ? 1.0 : data.sx;
    e->scaleY = data.sy == 0.0 ? 1.0 : data.sy;
    e->rotation = data.angle;
    e->columns = std::max(1, data.cols);
    e->rows = std::max(1, data.rows);
    e->columnSpacing = data.colSp;
    e->rowSpacing = data.rowSp;
    if (mirrored()) {
        e->position.x = -e->position.x;
        e->rotation = 180.0 - e->rotation;
        e->scaleX = -e->scaleX;
    }
    add(std::move(e));
}

void DrawingBuilder::addTrace(const DL_TraceData& data) {
    auto e = std::make_unique<SolidEntity>();
    for (int i = 0; i < 4; ++i)
        e->corners[i] = {data.x[i], data.y[i]};
    e->trace = true;
    add(std::move(e));
}

void DrawingBuilder::addSolid(const DL_SolidData& data) {
    auto e = std::make_unique<SolidEntity>();
    for (int i = 0; i < 4; ++i)
        e->corners[i] = {mirrored() ? -data.x[i] : data.x[i], data.y[i]};
    add(std::move(e));
}

void DrawingBuilder::addMTextChunk(const std::string& text) {
    if (m_mtextChunks.size() < 1'000'000)
        m_mtextChunks += text;
}

void DrawingBuilder::addMText(const DL_MTextData& data) {
    auto e = std::make_unique<MTextEntity>();
    e->position = {data.ipx, data.ipy};
    e->height = data.height;
    e->width = data.width;
    e->attachment = std::clamp(data.attachmentPoint, 1, 9);
    e->drawingDirection = data.drawingDirection;
    e->lineSpacingStyle = data.lineSpacingStyle;
    e->lineSpacingFactor = data.lineSpacingFactor > 0 ? data.lineSpacingFactor : 1.0;
    // dxflib passes code 50 in radians; a direction vector (11/21) wins over it.
    e->rotation = m_hasDirection ? std::atan2(m_direction.y, m_direction.x) * 180.0 / kPi
                                 : data.angle * 180.0 / kPi;
    e->style = styleName(data.style);
    e->text = decode(m_mtextChunks + data.text);
    m_mtextChunks.clear();
    add(std::move(e));
}

void DrawingBuilder::addText(const DL_TextData& data) {
    auto e = std::make_unique<TextEntity>();
    e->position = {data.ipx, data.ipy};
    e->alignPoint = std::isfinite(data.apx) && std::isfinite(data.apy) ? Point2{data.apx, data.apy}
                                                                       : e->position;
    e->height = data.height;
    e->widthFactor = data.xScaleFactor > 0 ? data.xScaleFactor : 1.0;
    e->generationFlags = static_cast<int16_t>(data.textGenerationFlags);
    e->hJustify = static_cast<int8_t>(std::clamp(data.hJustification, 0, 5));
    e->vJustify = static_cast<int8_t>(std::clamp(data.vJustification, 0, 3));
    e->rotation = data.angle * 180.0 / kPi;
    e->oblique = m_oblique;
    e->style = styleName(data.style);
    e->text = decode(data.text);
    add(std::move(e));
}

void DrawingBuilder::addAttribute(const DL_AttributeData& data) {
    if (m_entityFlags & 1)  // invisible attribute
        return;
    addText(data);
}

void DrawingBuilder::addImage(const DL_ImageData& data) {
    auto e = std::make_unique<ImageEntity>();
    e->position = {data.ipx, data.ipy};
    e->u = {data.ux, data.uy};
    e->v = {data.vx, data.vy};
    e->pixelWidth = std::max(0, data.width);
    e->pixelHeight = std::max(0, data.height);
    e->brightness = data.brightness;
    e->contrast = data.contrast;
    e->fade = data.fade;
    ImageEntity* raw = add(std::move(e));
    m_images[data.ref].push_back(raw);
}

void DrawingBuilder::linkImage(const DL_ImageDefData& data) {
    auto it = m_images.find(data.ref);
    if (it == m_images.end())
        return;
    for (ImageEntity* image : it->second)
        image->path = decode(data.file);
}

// Group-level bookkeeping beside dxflib: sections, the code page, paper space, widths, the
// block records and layouts.
void DrawingBuilder::observe(int code, const std::string& value) {
    if (m_expectSectionName && code == 2) {
        m_section = value;
        m_expectSectionName = false;
    }
    if (code == 9) {
        m_lastVariable = value;
        return;
    }
    if (m_section == "HEADER") {
        if (m_lastVariable == "$DWGCODEPAGE" && code == 3) {
            m_codePage = QString::fromLatin1(value.c_str());
            m_codec = std::make_unique<TextCodec>(m_codePage, m_utf8);
        } else if (m_lastVariable == "$CLAYER" && code == 8) {
            m_currentLayer = value;
        } else if (m_lastVariable == "$ACADVER" && code == 1) {
            m_doc.acadVersion = QString::fromLatin1(value.c_str());
            // AutoCAD 2007 (AC1021) and later write UTF-8 whatever the code page says.
            m_utf8 = value >= "AC1021";
            m_codec = std::make_unique<TextCodec>(m_codePage, m_utf8);
        }
        return;
    }
    switch (code) {
        case 67:
            m_paperSpace = toInt(value) == 1;
            break;
        case 230:
            m_extrusionZ = toReal(value);
            break;
        case 51:
            m_oblique = toReal(value);
            break;
        case 11:
            if (m_entityType == "MTEXT")
                m_direction.x = toReal(value), m_hasDirection = true;
            break;
        case 21:
            if (m_entityType == "MTEXT")
                m_direction.y = toReal(value);
            break;
        case 70:
            m_entityFlags = static_cast<int>(toInt(value));
            break;
        case 40:
            if (m_entityType == "VERTEX")
                m_startWidth = toReal(value);
            break;
        case 41:
            if (m_entityType == "VERTEX")
                m_endWidth = toReal(value);
            break;
        case 290:
            if (m_entityType == "LAYER")
                m_layerPlot = toInt(value) != 0;
            break;
        default:
            break;
    }
    if (m_entityType == "BLOCK_RECORD") {
        if (code == 5)
            m_recordHandle = value;
        else if (code == 2)
            m_blockRecords[m_recordHandle] = value;
    } else if (m_entityType == "LAYOUT" && !m_layouts.empty()) {
        PendingLayout& layout = m_layouts.back();
        if (code == 100 && value == "AcDbLayout")
            layout.afterSubclass = true;
        else if (code == 1 && layout.afterSubclass)
            layout.name = value;
        else if (code == 71 && layout.afterSubclass)
            layout.tabOrder = static_cast<int>(toInt(value));
        else if (code == 330 && layout.afterSubclass)
            layout.blockRecord = value;
    }
}

void DrawingBuilder::beginEntity(const std::string& type) {
    m_entityType = type;
    m_paperSpace = false;
    m_extrusionZ = 1.0;
    m_oblique = 0.0;
    m_hasDirection = false;
    m_direction = {};
    m_entityFlags = 0;
    m_startWidth = m_endWidth = 0.0;
    m_layerPlot = true;
    if (type == "SECTION")
        m_expectSectionName = true;
    else if (type == "ENDSEC")
        m_section.clear();
    else if (type == "LAYOUT")
        m_layouts.emplace_back();
}

void DrawingBuilder::ownGroup(int code, const std::string& value) {
    if (code == 67) {
        m_paperSpace = toInt(value) == 1;
        return;
    }
    if (code == 230) {
        m_extrusionZ = toReal(value);
        return;
    }
    if (m_own != OwnKind::Hatch && m_ownAttributes.take(code, value))
        return;
    if (m_own == OwnKind::LwPolyline) {
        PolylineEntity& p = *m_ownPolyline;
        switch (code) {
            case 70:
                p.closed = (toInt(value) & 1) != 0;
                break;
            case 43:
                p.constantWidth = toReal(value);
                break;
            case 10:
                if (p.vertices.size() < 10'000'000) {
                    p.vertices.push_back({{toReal(value), 0.0}, 0.0});
                    if (!p.widths.empty())
                        p.widths.emplace_back(p.constantWidth, p.constantWidth);
                }
                break;
            case 20:
                if (!p.vertices.empty())
                    p.vertices.back().p.y = toReal(value);
                break;
            case 40:
                if (!p.vertices.empty())
                    p.setWidths(p.vertices.size() - 1, toReal(value),
                                p.endWidth(p.vertices.size() - 1));
                break;
            case 41:
                if (!p.vertices.empty())
                    p.setWidths(p.vertices.size() - 1, p.startWidth(p.vertices.size() - 1),
                                toReal(value));
                break;
            case 42:
                if (!p.vertices.empty())
                    p.vertices.back().bulge = toReal(value);
                break;
            default:
                break;
        }
    } else if (m_own == OwnKind::Viewport) {
        ViewportEntity& v = *m_ownViewport;
        switch (code) {
            case 10:
                v.center.x = toReal(value);
                break;
            case 20:
                v.center.y = toReal(value);
                break;
            case 40:
                v.width = toReal(value);
                break;
            case 41:
                v.height = toReal(value);
                break;
            case 12:
                v.viewCenter.x = toReal(value);
                break;
            case 22:
                v.viewCenter.y = toReal(value);
                break;
            case 45:
                v.viewHeight = toReal(value);
                break;
            case 68:
                v.status = static_cast<int>(toInt(value));
                break;
            case 69:
                v.number = static_cast<int>(toInt(value));
                break;
            default:
                break;
        }
    } else if (m_own == OwnKind::Spline) {
        SplineEntity& sp = *m_ownSpline;
        const bool room =
            sp.controlPoints.size() + sp.fitPoints.size() + sp.knots.size() < 10'000'000;
        switch (code) {
            case 70:
                sp.flags = static_cast<int>(toInt(value));
                break;
            case 71:
                sp.degree = static_cast<int>(toInt(value));
                break;
            case 40:
                if (room)
                    sp.knots.push_back(toReal(value));
                break;
            case 41:
                if (room)
                    sp.weights.push_back(toReal(value));
                break;
            case 10:
                if (room)
                    sp.controlPoints.push_back({toReal(value), 0.0});
                break;
            case 20:
                if (!sp.controlPoints.empty())
                    sp.controlPoints.back().y = toReal(value);
                break;
            case 11:
                if (room)
                    sp.fitPoints.push_back({toReal(value), 0.0});
                break;
            case 21:
                if (!sp.fitPoints.empty())
                    sp.fitPoints.back().y = toReal(value);
                break;
            default:
                break;
        }
    } else if (m_own == OwnKind::Dimension) {
        DimensionEntity& d = *m_ownDimension;
        const double r = code >= 10 && code <= 59 ? toReal(value) : 0.0;
        switch (code) {
            case 2:
                m_dimensionBlock = value;
                break;
            case 3:
                d.style = decode(value);
                break;
            case 1:
                d.text = decode(value);
                break;
            case 70:
                d.dimType = static_cast<int>(toInt(value)) & 0x0F;
                d.flags = static_cast<int>(toInt(value)) & ~0x0F;
                break;
            case 71:
                d.attachment = static_cast<int>(toInt(value));
                break;
            case 10:
                d.definitionPoint.x = r;
                break;
            case 20:
                d.definitionPoint.y = r;
                break;
            case 11:
                d.textMidpoint.x = r;
                break;
            case 21:
                d.textMidpoint.y = r;
                break;
            case 13:
                d.point13.x = r;
                break;
            case 23:
                d.point13.y = r;
                break;
            case 14:
                d.point14.x = r;
                break;
            case 24:
                d.point14.y = r;
                break;
            case 15:
                d.point15.x = r;
                break;
            case 25:
                d.point15.y = r;
                break;
            case 16:
                d.point16.x = r;
                break;
            case 26:
                d.point16.y = r;
                break;
            case 40:
                d.leaderLength = r;
                break;
            case 50:
                d.angle = r;
                break;
            default:
                break;
        }
    } else if (m_own == OwnKind::Hatch) {
        if (m_hatchPhase != HatchPhase::Loops && m_ownAttributes.take(code, value))
            return;
        hatchGroup(code, value);
    }
}

void DrawingBuilder::hatchGroup(int code, const std::string& value) {
    HatchEntity& h = *m_ownHatch;
    switch (m_hatchPhase) {
        case HatchPhase::Head:
            if (code == 2)
                h.pattern = decode(value);
            else if (code == 70)
                h.solid = toInt(value) == 1;
            else if (code == 91)
                m_hatchPhase = toInt(value) > 0 ? HatchPhase::Loops : HatchPhase::Tail;
            return;
        case HatchPhase::Tail:
            if (code == 52)
                h.patternAngle = toReal(value);
            else if (code == 41)
                h.patternScale = toReal(value);
            return;
        case HatchPhase::Loops:
            break;
    }
    if (code == 75) {
        m_hatchPhase = HatchPhase::Tail;
        return;
    }
    if (code == 92) {
        if (h.loops.size() >= 100'000)
            return;
        h.loops.emplace_back();
        m_hatchPolyLoop = (toInt(value) & 2) != 0;
        if (m_hatchPolyLoop) {
            HatchEdge edge;
            edge.type = HatchEdge::Polyline;
            h.loops.back().edges.push_back(edge);
        }
        return;
    }
    if (h.loops.empty())
        return;
    std::vector<HatchEdge>& edges = h.loops.back().edges;
    if (m_hatchPolyLoop) {
        HatchEdge& edge = edges.back();
        switch (code) {
            case 73:
                edge.closed = toInt(value) != 0;
                break;
            case 10:
                if (edge.vertices.size() < 10'000'000)
                    edge.vertices.push_back({{toReal(value), 0.0}, 0.0});
                break;
            case 20:
                if (!edge.vertices.empty())
                    edge.vertices.back().p.y = toReal(value);
                break;
            case 42:
                if (!edge.vertices.empty())
                    edge.vertices.back().bulge = toReal(value);
                break;
            default:
                break;
        }
        return;
    }
    if (code == 72) {
        const long type = toInt(value);
        if (type >= 1 && type <= 4 && edges.size() < 10'000'000) {
            HatchEdge edge;
            edge.type = static_cast<HatchEdge::Type>(type);
            edges.push_back(edge);
        }
        return;
    }
    if (edges.empty())
        return;
    HatchEdge& edge = edges.back();
    const double r = toReal(value);
    switch (code) {
        case 10:
            if (edge.type == HatchEdge::Spline)
                edge.controlPoints.push_back({r, 0.0});
            else
                edge.p1.x = r;
            break;
        case 20:
            if (edge.type == HatchEdge::Spline) {
                if (!edge.controlPoints.empty())
                    edge.controlPoints.back().y = r;
            } else {
                edge.p1.y = r;
            }
            break;
        case 11:
            if (edge.type != HatchEdge::Spline)
                edge.p2.x = r;
            break;
        case 21:
            if (edge.type != HatchEdge::Spline)
                edge.p2.y = r;
            break;
        case 40:
            if (edge.type == HatchEdge::Spline)
                edge.knots.push_back(r);
            else
                edge.radius = r;
            break;
        case 50:
            edge.startAngle = r;
            break;
        case 51:
            edge.endAngle = r;
            break;
        case 73:
            if (edge.type != HatchEdge::Spline)
                edge.ccw = toInt(value) != 0;
            break;
        case 94:
            edge.degree = static_cast<int>(toInt(value));
            break;
        default:
            break;
    }
}

void DrawingBuilder::finishOwnEntity() {
    const DL_Attributes attributes = m_ownAttributes.attributes();
    switch (m_own) {
        case OwnKind::None:
            return;
        case OwnKind::LwPolyline:
            if (mirrored())
                for (PolylineVertex& v : m_ownPolyline->vertices) {
                    v.p.x = -v.p.x;
                    v.bulge = -v.bulge;
                }
            add(std::move(m_ownPolyline), attributes);
            break;
        case OwnKind::Hatch:
            add(std::move(m_ownHatch), attributes);
            break;
        case OwnKind::Spline:
            if (m_ownSpline->weights.size() != m_ownSpline->controlPoints.size())
                m_ownSpline->weights.clear();
            add(std::move(m_ownSpline), attributes);
            break;
        case OwnKind::Dimension:
            if (!m_dimensionBlock.empty())
                m_ownDimension->block = m_doc.ensureBlock(decode(m_dimensionBlock));
            add(std::move(m_ownDimension), attributes);
            break;
        case OwnKind::Viewport:
            add(std::move(m_ownViewport), attributes);
            break;
    }
    m_own = OwnKind::None;
}

bool DrawingBuilder::run(DxfGroupReader& groups, QString* error) {
    DL_Dxf dxf;
    static const std::string kSkipped = "ORVELLE_READ_HERE";
    bool sawEof = false;
    while (groups.next()) {
        const int code = groups.code();
        const std::string& value = groups.value();
        if (code == 0) {
            finishOwnEntity();
            if (value == "EOF") {
                dxf.processDXFGroup(this, 0, value);
                sawEof = true;
                break;
            }
            const bool entitySection = m_section == "ENTITIES" || m_section == "BLOCKS";
            OwnKind own = OwnKind::None;
            if (entitySection && value == "LWPOLYLINE")
                own = OwnKind::LwPolyline;
            else if (entitySection && value == "HATCH")
                own = OwnKind::Hatch;
            else if (entitySection && value == "DIMENSION")
                own = OwnKind::Dimension;
            else if (entitySection && value == "SPLINE")
                own = OwnKind::Spline;
            else if (entitySection && value == "VIEWPORT")
                own = OwnKind::Viewport;
            dxf.processDXFGroup(this, 0, own == OwnKind::None ? value : kSkipped);
            beginEntity(value);
            if (own != OwnKind::None) {
                m_own = own;
                m_ownAttributes = OwnAttributes();
                switch (own) {
                    case OwnKind::LwPolyline:
                        m_ownPolyline = std::make_unique<PolylineEntity>();
                        break;
                    case OwnKind::Hatch:
                        m_ownHatch = std::make_unique<HatchEntity>();
                        m_hatchPhase = HatchPhase::Head;
                        break;
                    case OwnKind::Dimension:
                        m_ownDimension = std::make_unique<DimensionEntity>();
                        m_dimensionBlock.clear();
                        break;
                    case OwnKind::Spline:
                        m_ownSpline = std::make_unique<SplineEntity>();
                        break;
                    case OwnKind::Viewport:
                        m_ownViewport = std::make_unique<ViewportEntity>();
                        break;
                    case OwnKind::None:
                        break;
                }
            }
            continue;
        }
        if (m_own != OwnKind::None) {
            ownGroup(code, value);
            continue;
        }
        dxf.processDXFGroup(this, code, value);
        observe(code, value);
    }
    if (!groups.error().isEmpty()) {
        *error = groups.error();
        return false;
    }
    if (!sawEof) {
        *error =
            QStringLiteral(
                "%1번째 줄에서 파일이 끝나지만 끝 표시(EOF)가 없습니다: 잘렸거나 손상된 파일입니다")
                .arg(std::max(1, groups.currentLine()));
        return false;
    }
    finishDrawing();
    return true;
}

void DrawingBuilder::finishDrawing() {
    m_doc.codePage = m_codePage;
    // Layouts: from the LAYOUT objects where the file has them, otherwise one per paper block.
    std::vector<Layout> layouts;
    for (const PendingLayout& pending : m_layouts) {
        if (pending.name.empty() ||
            QString::fromStdString(pending.name).compare("Model", Qt::CaseInsensitive) == 0)
            continue;
        auto record = m_blockRecords.find(pending.blockRecord);
        if (record == m_blockRecords.end())
            continue;
        const int block = m_doc.blockIndex(decode(record->second));
        if (block >= 0)
            layouts.push_back({decode(pending.name), block, pending.tabOrder});
    }
    if (layouts.empty()) {
        int number = 1;
        for (size_t i = 0; i < m_doc.blocks().size(); ++i)
            if (m_doc.blocks()[i]->isPaperSpace())
                layouts.push_back(
                    {QStringLiteral("Layout%1").arg(number), static_cast<int>(i), number}),
                    ++number;
    }
    std::sort(layouts.begin(), layouts.end(),
              [](const Layout& a, const Layout& b) { return a.tabOrder < b.tabOrder; });
    m_doc.setLayouts(std::move(layouts));
    for (const auto& block : m_doc.blocks())
        for (const auto& e : block->entities)
            if (e->type() != EntityType::Insert && e->type() != EntityType::Dimension)
                m_doc.updateBounds(*e);
    for (auto& e : m_model)
        m_doc.updateBounds(*e);
    m_doc.insertEntities(std::move(m_model));
    if (!m_currentLayer.empty())
        m_doc.setCurrentLayer(m_doc.layerIndex(decode(m_currentLayer)));
    m_doc.setModified(false);
}

QString fileLabel(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    return name.size() > 80 ? name.left(77) + QStringLiteral("...") : name;
}

QString failure(const QString& fileName, const QString& reason) {
    return QStringLiteral("'%1' 도면을 열 수 없습니다: %2").arg(fileLabel(fileName), reason);
}

QString reasonOf(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("파일이 없습니다");
        case EACCES:
        case EPERM:
            return QStringLiteral("파일을 읽을 권한이 없습니다");
        case EISDIR:
            return QStringLiteral("파일이 아니라 폴더입니다");
        case ENAMETOOLONG:
            return QStringLiteral("파일 이름이 너무 깁니다");
        case ENOTDIR:
            return QStringLiteral("경로 중간에 폴더가 아닌 것이 있습니다");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace

std::unique_ptr<Document> DxfReader::readBytes(const std::string& bytes, const QString& fileName,
                                               QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    switch (sniffFileKind(bytes.data(), bytes.size())) {
        case FileKind::Empty:
            *error = failure(fileName, QStringLiteral("빈 파일입니다"));
            return nullptr;
        case FileKind::Dwg:
            *error = failure(
                fileName,
                QStringLiteral("DWG 형식(%1)의 도면은 열 수 없습니다. DXF로 저장해서 여십시오")
                    .arg(QString::fromLatin1(bytes.data(), 6)));
            return nullptr;
        case FileKind::BinaryDxf:
            *error =
                failure(fileName,
                        QStringLiteral(
                            "이진(binary) DXF는 읽을 수 없습니다. ASCII DXF로 저장해서 여십시오"));
            return nullptr;
        case FileKind::Unknown:
            *error = failure(fileName, QStringLiteral("DXF 도면이 아닌 알 수 없는 형식입니다"));
            return nullptr;
        case FileKind::AsciiDxf:
            break;
    }
    auto document = std::make_unique<Document>();
    DrawingBuilder builder(*document);
    DxfGroupReader groups(bytes.data(), bytes.size());
    QString reason;
    try {
        if (!builder.run(groups, &reason)) {
            *error = failure(fileName, reason);
            return nullptr;
        }
    } catch (const std::exception& e) {
        *error = failure(fileName, QStringLiteral("%1번째 줄에서 읽기를 멈췄습니다 (%2)")
                                       .arg(groups.line())
                                       .arg(e.what()));
        return nullptr;
    }
    return document;
}

std::unique_ptr<Document> DxfReader::readFile(const QString& path, QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    if (path.isEmpty()) {
        *error = QStringLiteral("도면을 열 수 없습니다: 파일 이름이 없습니다");
        return nullptr;
    }
    const QByteArray native = path.toLocal8Bit();
    if (native.size() >= PATH_MAX) {
        *error = failure(path, reasonOf(ENAMETOOLONG));
        return nullptr;
    }
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        *error = failure(path, reasonOf(errno));
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = failure(path, reasonOf(EISDIR));
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = failure(path, QStringLiteral("일반 파일이 아닙니다"));
        return nullptr;
    }
    if (info.st_size > (static_cast<off_t>(2) << 30)) {
        *error = failure(path, QStringLiteral("2 GB보다 큰 파일은 열 수 없습니다"));
        return nullptr;
    }
    std::FILE* file = std::fopen(native.constData(), "rb");
    if (!file) {
        *error = failure(path, reasonOf(errno));
        return nullptr;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        *error = failure(path, QStringLiteral("파일을 읽는 중에 오류가 났습니다"));
        return nullptr;
    }
    bytes.resize(read);
    return readBytes(bytes, path, error);
}

}  // namespace cad
