#pragma once

// The groups of one object, by its type: table entries, entities and the other objects.

#include <string>
#include <vector>

#include "cadeditor/formats/dwg/Decoder.h"

namespace cad::dwg {

struct BlockRecordInfo {
    std::string name;
    int flags = 0;
    Point3 base;
    std::string xrefPath, description;
    uint64_t block = 0, endBlock = 0, first = 0, last = 0, layout = 0;
    int units = 0, explodable = 1, scalable = 0;
    std::vector<uint64_t> owned;
};

class ObjectWriter {
public:
    ObjectWriter(Decoder& decoder, Object& object);

    void tableEntry();
    BlockRecordInfo blockRecord();
    std::vector<std::pair<std::string, uint64_t>> dictionaryEntries();
    void block(const BlockRecordInfo& record);
    void entity();
    // False for an object that was not written.
    bool object();

    bool paperSpace = false;
    // Entities that follow this one: a polyline's vertices, an insert's attributes, SEQEND.
    std::vector<uint64_t> children;
    uint64_t seqendHandle = 0;

private:
    std::string T() { return d.text(o); }
    // A colour (CMC): its index and, from 2004, how it is given (0xC2 a true colour in rgb,
    // 0xC3 the index in the value, 0xC0 by layer, 0xC1 by block, 0xC8 none) and its names,
    // read past.
    struct Color {
        int index = 0;
        int64_t rgb = -1;
        unsigned method = 0;
    };
    Color cmc();
    struct Placement {
        Point3 at, scale{1, 1, 1}, normal;
        double rotation = 0;
        bool attribs = false;
        int32_t owned = 0;  // 2004 on: how many attributes it owns
    };
    Placement placement();
    struct ViewGeometry {
        double height = 0, width = 0;  // VPORT: the width is the aspect
        Point3 center, target, direction;
        double twist = 0, lens = 0, front = 0, back = 0;
        int mode = 0, render = 0;
    };
    ViewGeometry viewGeometry();
    uint64_t H() { return h.ref(o.handle); }
    void name(int code, uint64_t handle) {
        if (handle)
            out.text(code, d.nameOf(handle));
    }
    void begin(std::string_view name) { d.writeEntityCommon(o, name, paperSpace); }
    void sub(std::string_view marker) { out.text(100, marker); }
    void pt(int code, const Point3& p) { out.point(code, p.x, p.y, p.z); }
    void pt2(int code, const Point3& p) { out.point2(code, p.x, p.y); }
    void thickness(double t) {
        if (t != 0)
            out.real(39, t);
    }
    void extrusion(const Point3& e) {
        if (e.x != 0 || e.y != 0 || e.z != 1)
            pt(210, e);
    }
    void common(std::string_view name) {
        d.writeCommon(o, name);
        out.handle(330, o.owner);
    }
    int entryCommon(std::string& name);  // the flags of a table entry; reads its name
    void seqendChildren(uint64_t first, uint64_t last, const std::vector<uint64_t>& owned,
                        uint64_t seqend);

    // Table entries.
    void layer();
    void style();
    void ltype();
    void view();
    void ucs();
    void vport();
    void appid();
    void dimstyle();
    void blockHeader();

    // Entities.
    void text(bool attrib, bool attdef);
    void insert(bool minsert);
    void vertex();
    void polyline();
    void arc();
    void circle();
    void line();
    void dimension();
    void point();
    void face3d();
    void solidTrace(std::string_view name);
    void shape();
    void viewport();
    void ellipse();
    void spline();
    void helix();
    void mesh();
    void splineData(std::string_view kind);
    void acis(std::string_view name);
    void ray(std::string_view name);
    void mtext();
    void leader();
    void tolerance();
    void mline();
    void lwpolyline();
    void hatch();
    void image(std::string_view name);
    void multileader();
    void table();
    void light();
    void ole2frame();
    void proxyEntity();
    void genericEntity(std::string_view name);

    // Objects.
    void dictionary(bool withDefault);
    void xrecord();
    void group();
    void mlinestyle();
    void layout();
    void plotSettings();
    void placeholder();
    void dictionaryVar();
    void imageDef();
    void imageDefReactor();
    void rasterVariables(std::string_view name);
    void scale();
    void visualStyle();
    void sortentsTable();
    void mleaderStyle();
    void fieldList();
    void genericObject(std::string_view name);

    Decoder& d;
    Object& o;
    GroupBuffer& out;
    BitReader& r;
    BitReader& h;
};

}  // namespace cad::dwg
