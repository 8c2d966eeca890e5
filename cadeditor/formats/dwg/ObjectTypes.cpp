/*
 * Translates between fixed object type numbers and DXF names with two hand-kept tables, and
 * separately tells entities from other objects by number. The name lookup is many to one, since
 * several numbers can share a name, so it cannot be inverted in general; the reverse lookup covers
 * just eight names, each spelled as the forward lookup returns it. The functions keep no state and
 * can be called in any order.
 */
#include "cadeditor/formats/dwg/ObjectTypes.h"

namespace cad::dwg {

// The returned view points at a string literal, so it stays valid for the whole run and needs no
// copy. An empty view means that the number has no name here.
std::string_view fixedTypeName(int type) {
    switch (type) {
        case kText:
            return "TEXT";
        case kAttrib:
            return "ATTRIB";
        case kAttdef:
            return "ATTDEF";
        case kBlock:
            return "BLOCK";
        case kEndblk:
            return "ENDBLK";
        case kSeqend:
            return "SEQEND";
        case kInsert:
            return "INSERT";
        // Gives the same name as kInsert, so a caller that must tell the two apart has to look at
        // the number.
        case kMinsert:
            return "INSERT";
        // The five vertex kinds share one name, as do the four polyline kinds below, whose numbers
        // are not contiguous: 0x0F and 0x10, then 0x1D and 0x1E.
        case kVertex2d:
        case kVertex3d:
        case kVertexMesh:
        case kVertexPface:
        case kVertexPfaceFace:
            return "VERTEX";
        case kPolyline2d:
        case kPolyline3d:
        case kPolylinePface:
        case kPolylineMesh:
            return "POLYLINE";
        case kArc:
            return "ARC";
        case kCircle:
            return "CIRCLE";
        case kLine:
            return "LINE";
        case kDimOrdinate:
        case kDimLinear:
        case kDimAligned:
        case kDimAng3Pt:
        case kDimAng2Ln:
        case kDimRadius:
        case kDimDiameter:
            return "DIMENSION";
        case kPoint:
            return "POINT";
        case k3dFace:
            return "3DFACE";
        case kSolid:
            return "SOLID";
        case kTrace:
            return "TRACE";
        case kShape:
            return "SHAPE";
        case kViewport:
            return "VIEWPORT";
        case kEllipse:
            return "ELLIPSE";
        case kSpline:
            return "SPLINE";
        case kRegion:
            return "REGION";
        case k3dSolid:
            return "3DSOLID";
        case kBody:
            return "BODY";
        case kRay:
            return "RAY";
        case kXline:
            return "XLINE";
        case kDictionary:
            return "DICTIONARY";
        case kOleFrame:
            return "OLEFRAME";
        case kMtext:
            return "MTEXT";
        case kLeader:
            return "LEADER";
        case kTolerance:
            return "TOLERANCE";
        case kMline:
            return "MLINE";
        // The table entry is BLOCK_RECORD; BLOCK is the name of the separate kBlock entity.
        case kBlockHeader:
            return "BLOCK_RECORD";
        case kLayer:
            return "LAYER";
        case kStyle:
            return "STYLE";
        case kLtype:
            return "LTYPE";
        case kView:
            return "VIEW";
        case kUcs:
            return "UCS";
        case kVport:
            return "VPORT";
        case kAppid:
            return "APPID";
        case kDimstyle:
            return "DIMSTYLE";
        case kGroup:
            return "GROUP";
        case kMlinestyle:
            return "MLINESTYLE";
        case kOle2Frame:
            return "OLE2FRAME";
        case kLwpolyline:
            return "LWPOLYLINE";
        case kHatch:
            return "HATCH";
        case kXrecord:
            return "XRECORD";
        case kPlaceholder:
            return "ACDBPLACEHOLDER";
        case kLayout:
            return "LAYOUT";
        case kProxyEntity:
            return "ACAD_PROXY_ENTITY";
        case kProxyObject:
            return "ACAD_PROXY_OBJECT";
        // Reached by the table controls, kVpEnt, kDummy, kLongTransaction and kVbaProject as well
        // as by numbers outside the enum.
        default:
            return {};
    }
}

// Relies on the order of the enum: 0x01 to 0x2F are entities except kDictionary at 0x2A, and the
// later ones are listed singly. So kMline (0x2F) gives true and kBlockControl (0x30) false. The
// unassigned 0x09 also falls in the range and gives true.
bool fixedTypeIsEntity(int type) {
    return (type >= kText && type <= kMline && type != kDictionary) || type == kOle2Frame ||
           type == kLwpolyline || type == kHatch || type == kProxyEntity;
}

// The match is exact and case-sensitive: "HATCH" gives 0x4E, "hatch" gives 0.
int fixedTypeOfClass(std::string_view name) {
    struct Entry {
        std::string_view name;
        int type;
    };
    static constexpr Entry kEntries[] = {
        {"LWPOLYLINE", kLwpolyline}, {"HATCH", kHatch},
        {"XRECORD", kXrecord},       {"ACDBPLACEHOLDER", kPlaceholder},
        {"LAYOUT", kLayout},         {"OLE2FRAME", kOle2Frame},
        {"GROUP", kGroup},           {"MLINESTYLE", kMlinestyle},
    };
    for (const Entry& e : kEntries)
        if (e.name == name)
            return e.type;
    // No enumerator is 0, so the result cannot be confused with a real type.
    return 0;
}

}  // namespace cad::dwg
