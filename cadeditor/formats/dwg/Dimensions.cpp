// Dimensions: the data all kinds share, then each kind's points.

#include <cmath>
#include <utility>

#include "cadeditor/formats/dwg/ObjectTypes.h"
#include "cadeditor/formats/dwg/ObjectWriter.h"

namespace cad::dwg {

// Reads the fields that the dimension kinds share, then the points of the kind, then the style and
// block handles, and writes the groups after that, because DXF has them in another order. The
// switch collects the kind's groups in points with a marker of code -1 among them: what stands
// before the marker goes into the AcDbDimension part, what follows it goes under the kind's own
// subclass. entity() calls this for the seven fixed dimension types and for the class
// ARC_DIMENSION.
void ObjectWriter::dimension() {
    int version = 0;
    if (d.r2010())
        version = r.RC();
    const Point3 normal = r.BD3();
    Point3 textMid = r.RD2();
    textMid.z = r.BD();
    const int flags1 = r.RC();
    const std::string userText = T();
    const double textRotation = r.BD(), horizontal = r.BD();
    const Point3 insScale = r.BD3();
    const double insRotation = r.BD();
    int attachment = 5, spacingStyle = 1, flipArrow1 = 0, flipArrow2 = 0;
    double spacing = 1, measurement = 0;
    if (d.r2000()) {
        attachment = r.BS();
        spacingStyle = r.BS();
        spacing = r.BD();
        measurement = r.BD();
    }
    if (d.r2007()) {
        r.B();
        flipArrow1 = r.B();
        flipArrow2 = r.B();
    }
    const Point3 clone = r.RD2();
    int kind = 0;
    GroupBuffer points(out.budget());
    const char* subclass = nullptr;
    const char* subclass2 = nullptr;
    const bool arc = o.type >= 500;  // ARC_DIMENSION, numbered by its class
    // A class number is 500 or more and depends on the file, so it can't be a case label; -1
    // stands for it here.
    switch (arc ? -1 : o.type) {
        case -1: {
            const Point3 p10 = r.BD3(), p13 = r.BD3(), p14 = r.BD3(), p15 = r.BD3();
            const int partial = r.B();
            const double start = r.BD(), end = r.BD();
            const int leader = r.B();
            const Point3 p16 = r.BD3(), p17 = r.BD3();
            kind = 5;
            subclass = "AcDbArcDimension";
            points.point(10, p10.x, p10.y, p10.z);
            points.text(-1, "");
            points.point(13, p13.x, p13.y, p13.z);
            points.point(14, p14.x, p14.y, p14.z);
            points.point(15, p15.x, p15.y, p15.z);
            points.integer(70, partial);
            points.real(40, start);
            points.real(41, end);
            points.integer(71, leader);
            points.point(16, p16.x, p16.y, p16.z);
            points.point(17, p17.x, p17.y, p17.z);
            break;
        }
        case kDimOrdinate: {
            const Point3 p10 = r.BD3(), p13 = r.BD3(), p14 = r.BD3();
            const int flags2 = r.RC();
            // Bit 64 tells which axis an ordinate dimension measures: flags2 of 1 gives 70, and
            // with the 32 added below 102.
            kind = 6 | ((flags2 & 1) ? 64 : 0);
            subclass = "AcDbOrdinateDimension";
            points.point(10, p10.x, p10.y, p10.z);
            points.text(-1, "");
            points.point(13, p13.x, p13.y, p13.z);
            points.point(14, p14.x, p14.y, p14.z);
            break;
        }
        case kDimLinear:
        case kDimAligned: {
            // The file has point 10 last here; DXF has it first, ahead of the marker.
            const Point3 p13 = r.BD3(), p14 = r.BD3(), p10 = r.BD3();
            const double extRotation = r.BD();
            double rotation = 0;
            if (o.type == kDimLinear)
                rotation = r.BD();
            kind = o.type == kDimLinear ? 0 : 1;
            subclass = "AcDbAlignedDimension";
            points.point(10, p10.x, p10.y, p10.z);
            points.text(-1, "");
            points.point(13, p13.x, p13.y, p13.z);
            points.point(14, p14.x, p14.y, p14.z);
            if (o.type == kDimLinear) {
                points.real(50, rotation * 180 / M_PI);
                if (extRotation != 0)
                    points.real(52, extRotation * 180 / M_PI);
                // Written after the groups above, so the rotation in 50 stands under
                // AcDbAlignedDimension and the rotated marker closes the entity.
                subclass2 = "AcDbRotatedDimension";
            } else if (extRotation != 0) {
                points.real(52, extRotation * 180 / M_PI);
            }
            break;
        }
        case kDimAng3Pt: {
            const Point3 p10 = r.BD3(), p13 = r.BD3(), p14 = r.BD3(), p15 = r.BD3();
            kind = 5;
            subclass = "AcDb3PointAngularDimension";
            points.point(10, p10.x, p10.y, p10.z);
            points.text(-1, "");
            points.point(13, p13.x, p13.y, p13.z);
            points.point(14, p14.x, p14.y, p14.z);
            points.point(15, p15.x, p15.y, p15.z);
            break;
        }
        case kDimAng2Ln: {
            // Point 16 is two raw doubles without a z, hence the 0 written for it below.
            const Point3 p16 = r.RD2();
            const Point3 p13 = r.BD3(), p14 = r.BD3(), p15 = r.BD3(), p10 = r.BD3();
            kind = 2;
            subclass = "AcDb2LineAngularDimension";
            points.point(10, p10.x, p10.y, p10.z);
            points.text(-1, "");
            points.point(13, p13.x, p13.y, p13.z);
            points.point(14, p14.x, p14.y, p14.z);
            points.point(15, p15.x, p15.y, p15.z);
            points.point(16, p16.x, p16.y, 0);
            break;
        }
        default: {
            // A radius keeps its centre (10) first, a diameter its far chord point (15) first.
            Point3 p10 = r.BD3(), p15 = r.BD3();
            // After the swap p10 is the point that goes before the marker for both kinds: a
            // diameter's first point read becomes 15, its second becomes 10.
            if (o.type != kDimRadius)
                std::swap(p10, p15);
            const double leader = r.BD();
            kind = o.type == kDimRadius ? 4 : 3;
            subclass = o.type == kDimRadius ? "AcDbRadialDimension" : "AcDbDiametricDimension";
            points.point(10, p10.x, p10.y, p10.z);
            points.text(-1, "");
            points.point(15, p15.x, p15.y, p15.z);
            points.real(40, leader);
            break;
        }
    }
    const uint64_t style = H();
    const uint64_t block = H();
    // Bit 0 of flags1 clear means the text was moved by the user.
    kind |= 32;
    // A linear dimension whose text was moved ends as 0 + 32 + 128 = 160, one whose text wasn't as
    // 32.
    if (!(flags1 & 1))
        kind |= 128;
    begin(arc ? "ARC_DIMENSION" : "DIMENSION");
    sub("AcDbDimension");
    if (d.r2010())
        out.integer(280, version);
    name(2, block);
    size_t i = 0;
    // Copies up to the marker and leaves i on it; the append further down starts at i + 1, so the
    // marker itself isn't written. With 10, -1, 13, 14 the 10 goes here, and 13 and 14 go there.
    for (; i < points.size() && points.codeAt(i) != -1; ++i)
        out.append(points, i, i + 1);
    pt(11, textMid);
    out.integer(70, kind);
    if (d.r2000()) {
        out.integer(71, attachment);
        // The DXF files leave out the line spacing where it is the default (at least, 1).
        if (spacingStyle != 1)
            out.integer(72, spacingStyle);
        if (spacing != 1)
            out.real(41, spacing);
        out.real(42, measurement);
    }
    if (d.r2007()) {
        out.integer(74, flipArrow1);
        out.integer(75, flipArrow2);
    }
    if (!userText.empty())
        out.text(1, userText);
    if (textRotation != 0)
        out.real(53, textRotation * 180 / M_PI);
    if (horizontal != 0)
        out.real(51, horizontal * 180 / M_PI);
    extrusion(normal);
    name(3, style);
    (void)insScale;
    (void)insRotation;
    (void)clone;
    sub(subclass);
    // The shared field clone was read for all kinds, but these three alone write it.
    if (o.type == kDimOrdinate || o.type == kDimLinear || o.type == kDimAligned) {
        pt(12, clone);
    }
    out.append(points, i + 1, points.size());
    if (subclass2)
        sub(subclass2);
}

}  // namespace cad::dwg
