#include "tests/cadeditor/DxfFixtures.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <QDir>
#include <QFile>

#include "cadeditor/document/TextMetrics.h"
#include "tests/common/TestEnvironment.h"

namespace fixtures {

// A DXF pair is two lines, the code padded to three columns and then the value: {0, "LINE"}
// becomes "  0", "LINE". Values go in unchanged, so a line break inside one would upset all the
// pairs after it.
std::string groups(std::initializer_list<Group> pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) {
        // Room for the widest int, 11 characters, with the line break and the terminator.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%3d\n", code);
        out += buffer;
        out += value;
        out += '\n';
    }
    return out;
}

// The linetype must be one that build() defines, CONTINUOUS or DASHED. In DXF a negative colour
// number means that the layer is off.
std::string layer(const std::string& name, int color, const std::string& linetype, int flags) {
    return groups({{0, "LAYER"},
                   {2, name},
                   {70, std::to_string(flags)},
                   {62, std::to_string(color)},
                   {6, linetype}});
}

namespace {

// 17 significant digits bring a double back exactly when it is read again, so geometry tests can
// use tight tolerances.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

std::string line(double x1, double y1, double x2, double y2) {
    return groups({{0, "LINE"},
                   {8, "0"},
                   {10, number(x1)},
                   {20, number(y1)},
                   {11, number(x2)},
                   {21, number(y2)}});
}

std::string circle(double x, double y, double r) {
    return groups({{0, "CIRCLE"}, {8, "0"}, {10, number(x)}, {20, number(y)}, {40, number(r)}});
}

// Angles are in degrees and run counter-clockwise from start to end, as DXF defines an ARC.
std::string arc(double x, double y, double r, double startAngle, double endAngle) {
    return groups({{0, "ARC"},
                   {8, "0"},
                   {10, number(x)},
                   {20, number(y)},
                   {40, number(r)},
                   {50, number(startAngle)},
                   {51, number(endAngle)}});
}

// The vertex count in group 90 comes before the vertices. Flag 70 = 0 leaves the polyline open,
// and without any group 42 its segments are straight.
std::string polyline(std::initializer_list<cad::Point2> points) {
    std::string text =
        groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(points.size())}, {70, "0"}});
    for (const cad::Point2 p : points)
        text += groups({{10, number(p.x)}, {20, number(p.y)}});
    return text;
}

std::string block(const std::string& name, double baseX, double baseY,
                  const std::string& entities) {
    // A name starting with '*' is marked as anonymous by flag 1. An empty name is allowed by this
    // test too, since name[0] is then the terminator. The base point is written with six decimals,
    // unlike the coordinates that pass through number().
    return groups({{0, "BLOCK"},
                   {8, "0"},
                   {2, name},
                   {70, name[0] == '*' ? "1" : "0"},
                   {10, std::to_string(baseX)},
                   {20, std::to_string(baseY)},
                   {30, "0"},
                   {3, name}}) +
           entities + groups({{0, "ENDBLK"}, {8, "0"}});
}

std::string Drawing::build() const {
    std::string out = groups({{0, "SECTION"},
                              {2, "HEADER"},
                              {9, "$ACADVER"},
                              {1, version},
                              {9, "$DWGCODEPAGE"},
                              {3, codePage}});
    out += header;
    out +=
        groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"},     {0, "TABLE"}, {2, "LTYPE"},
                {70, "1"},     {0, "LTYPE"},   {2, "CONTINUOUS"}, {70, "0"},    {3, "Solid line"},
                {72, "65"},    {73, "0"},      {40, "0.0"},       {0, "LTYPE"}, {2, "DASHED"},
                {70, "0"},     {3, "__ __"},   {72, "65"},        {73, "2"},    {40, "0.75"},
                {49, "0.5"},   {49, "-0.25"}});
    out += linetypes;
    out += groups({{0, "ENDTAB"}});
    out += styles;
    out += groups({{0, "TABLE"}, {2, "LAYER"}, {70, "1"}});
    out += layer("0", 7);
    out += layers;
    out += groups({{0, "ENDTAB"}});
    out += tables;
    out += groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}});
    out += blocks;
    out += groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    out += entities;
    out += groups({{0, "ENDSEC"}});
    if (!objects.empty())
        out += groups({{0, "SECTION"}, {2, "OBJECTS"}}) + objects + groups({{0, "ENDSEC"}});
    out += groups({{0, "EOF"}});
    return out;
}

std::string encoded(const char* utf8, const char* codePage) {
    iconv_t cd = iconv_open(codePage, "UTF-8");
    // Two output bytes for each input byte, plus a few spare, is ample for the usual code pages;
    // the surplus is cut off below.
    std::string in(utf8), out(in.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // iconv lowers outLeft by what it writes. For 벽, 3 bytes in UTF-8, the buffer holds 10; two
    // bytes written in CP949 leave 8, so the size becomes 2.
    out.resize(out.size() - outLeft);
    return out;
}

namespace {

QString num(double v) {
    return QString::number(v, 'g', 17);
}

QStringList entityLine(const cad::Document& doc, const cad::Entity& e) {
    using namespace cad;
    QStringList l{QString::fromLatin1(entityTypeName(e.type())), doc.layers()[e.layer].name};
    switch (e.type()) {
        case EntityType::Line: {
            const auto& x = static_cast<const LineEntity&>(e);
            l << num(x.start.x) << num(x.start.y) << num(x.end.x) << num(x.end.y);
            break;
        }
        case EntityType::Point: {
            const auto& x = static_cast<const PointEntity&>(e);
            l << num(x.position.x) << num(x.position.y);
            break;
        }
        case EntityType::Circle: {
            const auto& x = static_cast<const CircleEntity&>(e);
            l << num(x.center.x) << num(x.center.y) << num(x.radius);
            break;
        }
        case EntityType::Arc: {
            const auto& x = static_cast<const ArcEntity&>(e);
            l << num(x.center.x) << num(x.center.y) << num(x.radius) << num(x.startAngle)
              << num(x.endAngle);
            break;
        }
        case EntityType::Ellipse: {
            const auto& x = static_cast<const EllipseEntity&>(e);
            l << num(x.center.x) << num(x.center.y) << num(x.majorAxis.x) << num(x.majorAxis.y)
              << num(x.ratio) << num(x.startParam) << num(x.endParam);
            break;
        }
        case EntityType::Polyline: {
            const auto& x = static_cast<const PolylineEntity&>(e);
            if (!x.lightweight)
                l[0] = QStringLiteral("POLYLINE");
            l << QString::number(x.closed ? 1 : 0) << QString::number(x.vertices.size());
            for (size_t i = 0; i < x.vertices.size(); ++i)
                l << num(x.vertices[i].p.x) << num(x.vertices[i].p.y) << num(x.vertices[i].bulge)
                  << num(x.startWidth(i)) << num(x.endWidth(i));
            break;
        }
        case EntityType::Spline: {
            const auto& x = static_cast<const SplineEntity&>(e);
            l << QString::number(x.degree) << QString::number(x.controlPoints.size());
            for (const Point2& p : x.controlPoints)
                l << num(p.x) << num(p.y);
            l << QString::number(x.fitPoints.size());
            for (const Point2& p : x.fitPoints)
                l << num(p.x) << num(p.y);
            l << QString::number(x.knots.size());
            break;
        }
        case EntityType::Text: {
            const auto& x = static_cast<const TextEntity&>(e);
            l << num(x.position.x) << num(x.position.y) << num(x.height) << num(x.rotation)
              << x.text;
            break;
        }
        case EntityType::MText: {
            const auto& x = static_cast<const MTextEntity&>(e);
            l << num(x.position.x) << num(x.position.y) << num(x.height) << num(x.rotation)
              << x.text;
            break;
        }
        case EntityType::Hatch: {
            const auto& x = static_cast<const HatchEntity&>(e);
            l << QString::number(x.solid ? 1 : 0)
              << (x.solid ? QStringLiteral("SOLID") : x.pattern.toUpper())
              << QString::number(x.loops.size());
            break;
        }
        case EntityType::Solid: {
            const auto& x = static_cast<const SolidEntity&>(e);
            l[0] = x.trace ? QStringLiteral("TRACE") : QStringLiteral("SOLID");
            for (const Point2& p : x.corners)
                l << num(p.x) << num(p.y);
            break;
        }
        case EntityType::Insert: {
            const auto& x = static_cast<const InsertEntity&>(e);
            l << doc.block(x.block).name << num(x.position.x) << num(x.position.y) << num(x.scaleX)
              << num(x.scaleY) << num(x.rotation) << QString::number(x.columns)
              << QString::number(x.rows) << num(x.columnSpacing) << num(x.rowSpacing);
            break;
        }
        case EntityType::Dimension: {
            const auto& x = static_cast<const DimensionEntity&>(e);
            l << (x.block >= 0 ? doc.block(x.block).name : QString()) << QString::number(x.dimType)
              << num(x.definitionPoint.x) << num(x.definitionPoint.y) << num(x.textMidpoint.x)
              << num(x.textMidpoint.y);
            break;
        }
        case EntityType::Viewport: {
            const auto& x = static_cast<const ViewportEntity&>(e);
            l << num(x.center.x) << num(x.center.y) << num(x.width) << num(x.height)
              << num(x.viewHeight);
            break;
        }
        case EntityType::Image: {
            const auto& x = static_cast<const ImageEntity&>(e);
            l << num(x.position.x) << num(x.position.y) << num(x.u.x) << num(x.u.y) << num(x.v.x)
              << num(x.v.y) << QString::number(x.pixelWidth) << QString::number(x.pixelHeight)
              << x.path;
            break;
        }
        case EntityType::XLine:
            if (static_cast<const XLineEntity&>(e).ray)
                l[0] = QStringLiteral("RAY");
            break;
        case EntityType::Other:
            l[0] = QString::fromStdString(static_cast<const OtherEntity&>(e).typeName);
            break;
        // ezdxf_dump.py prints these kinds by name and layer alone.
        case EntityType::Face:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Wipeout:
        case EntityType::Table:
        case EntityType::Tolerance:
            break;
    }
    return l;
}

}  // namespace

QStringList dump(const cad::Document& document) {
    QStringList lines;
    // Pointers into the document are sorted, not copies, so the document itself keeps its order.
    // Sorting by name makes the dump independent of the order of the layer table.
    std::vector<const cad::Layer*> layers;
    for (const cad::Layer& l : document.layers())
        layers.push_back(&l);
    std::sort(layers.begin(), layers.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const cad::Layer* l : layers)
        lines << QStringList{QStringLiteral("LAYER"), l->name, QString::number(l->color.index),
                             QString::number(l->on ? 1 : 0), QString::number(l->frozen ? 1 : 0)}
                     .join(QLatin1Char('\t'));
    // Entities are not sorted: their order in the drawing is part of what is compared.
    for (const auto& e : document.modelSpace())
        lines << entityLine(document, *e).join(QLatin1Char('\t'));
    std::vector<const cad::Block*> blocks;
    // Model space was listed above and would appear twice. Paper space is left out of the dump
    // altogether.
    for (const auto& b : document.blocks())
        if (!b->isModelSpace() && !b->isPaperSpace())
            blocks.push_back(b.get());
    std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const cad::Block* b : blocks) {
        // The entities of a block follow its heading line, up to the next BLOCK line.
        lines << QStringLiteral("BLOCK\t") + b->name;
        for (const auto& e : b->entities)
            lines << entityLine(document, *e).join(QLatin1Char('\t'));
    }
    return lines;
}

QString compareDumps(const QStringList& expected, const QStringList& actual) {
    // Runs to the end of the longer list, so a missing or extra line is reported as well. There
    // value(i) gives an empty string for the side that has run out.
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        if (i >= expected.size() || i >= actual.size())
            return QStringLiteral("line %1: '%2' against '%3'")
                .arg(i + 1)
                .arg(expected.value(i), actual.value(i));
        const QStringList a = expected[i].split(QLatin1Char('\t')),
                          b = actual[i].split(QLatin1Char('\t'));
        bool same = a.size() == b.size();
        for (int k = 0; same && k < a.size(); ++k) {
            bool okA = false, okB = false;
            const double x = a[k].toDouble(&okA), y = b[k].toDouble(&okB);
            if (okA && okB)
                same = std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x));
            else
                same = a[k] == b[k];
        }
        if (!same)
            return QStringLiteral("line %1: '%2' against '%3'")
                .arg(i + 1)
                .arg(expected[i], actual[i]);
    }
    // Empty means no difference, so tests compare the result with QString().
    return {};
}

// The bytes are written with an explicit length and no conversion, which preserves text already in
// another code page. The same name gives the same path, so files needed at the same time must have
// different names.
QString writeTemporary(const QString& name, const std::string& bytes) {
    const QString path = QDir(testenv::root()).filePath(name);
    testenv::writeFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return path;
}

}  // namespace fixtures
