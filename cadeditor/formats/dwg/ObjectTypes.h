/*
 * Gives the fixed type numbers names and declares the lookups that go from number to DXF name,
 * from number to entity or not, and from class name back to number. The enum is unscoped with int
 * beneath it, so its values pass straight to the int parameters.
 */
#pragma once

// The object types with fixed numbers (below 500); the others are numbered by the classes.

#include <string_view>

namespace cad::dwg {

// The values are the format's own numbers, so they must not be renumbered to close gaps such as
// 0x09 or 0x36. The order matters too, because fixedTypeIsEntity tests the range from kText to
// kMline.
enum FixedType : int {
    kText = 0x01,
    kAttrib = 0x02,
    kAttdef = 0x03,
    kBlock = 0x04,
    kEndblk = 0x05,
    kSeqend = 0x06,
    kInsert = 0x07,
    kMinsert = 0x08,
    kVertex2d = 0x0A,
    kVertex3d = 0x0B,
    kVertexMesh = 0x0C,
    kVertexPface = 0x0D,
    kVertexPfaceFace = 0x0E,
    kPolyline2d = 0x0F,
    kPolyline3d = 0x10,
    kArc = 0x11,
    kCircle = 0x12,
    kLine = 0x13,
    kDimOrdinate = 0x14,
    kDimLinear = 0x15,
    kDimAligned = 0x16,
    kDimAng3Pt = 0x17,
    kDimAng2Ln = 0x18,
    kDimRadius = 0x19,
    kDimDiameter = 0x1A,
    kPoint = 0x1B,
    k3dFace = 0x1C,
    kPolylinePface = 0x1D,
    kPolylineMesh = 0x1E,
    kSolid = 0x1F,
    kTrace = 0x20,
    kShape = 0x21,
    kViewport = 0x22,
    kEllipse = 0x23,
    kSpline = 0x24,
    kRegion = 0x25,
    k3dSolid = 0x26,
    kBody = 0x27,
    kRay = 0x28,
    kXline = 0x29,
    kDictionary = 0x2A,
    kOleFrame = 0x2B,
    kMtext = 0x2C,
    kLeader = 0x2D,
    kTolerance = 0x2E,
    kMline = 0x2F,
    // From here to kVpEnt each control object is directly followed by its entry type, as 0x30 and
    // 0x31 for blocks.
    kBlockControl = 0x30,
    kBlockHeader = 0x31,
    kLayerControl = 0x32,
    kLayer = 0x33,
    kStyleControl = 0x34,
    kStyle = 0x35,
    kLtypeControl = 0x38,
    kLtype = 0x39,
    kViewControl = 0x3C,
    kView = 0x3D,
    kUcsControl = 0x3E,
    kUcs = 0x3F,
    kVportControl = 0x40,
    kVport = 0x41,
    kAppidControl = 0x42,
    kAppid = 0x43,
    kDimstyleControl = 0x44,
    kDimstyle = 0x45,
    kVpEntControl = 0x46,
    kVpEnt = 0x47,
    kGroup = 0x48,
    kMlinestyle = 0x49,
    kOle2Frame = 0x4A,
    kDummy = 0x4B,
    kLongTransaction = 0x4C,
    kLwpolyline = 0x4D,
    kHatch = 0x4E,
    kXrecord = 0x4F,
    kPlaceholder = 0x50,
    kVbaProject = 0x51,
    kLayout = 0x52,
    // 498 and 499 in decimal, the last two numbers below 500.
    kProxyEntity = 0x1F2,
    kProxyObject = 0x1F3,
};

// Empty for a type without a name, so check before writing it.
std::string_view fixedTypeName(int type);
bool fixedTypeIsEntity(int type);

// The fixed type that a class's DXF name stands for (R13 to 2000 number LWPOLYLINE, HATCH and
// others by class), or 0.
int fixedTypeOfClass(std::string_view dxfName);

}  // namespace cad::dwg
