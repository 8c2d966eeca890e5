// Hatches as drawn: each HATCH's own pattern lines (angle and spacing measured on the pixels,
// dashes in step from line to line), islands by the hatch style, and gradients on screen and
// as vector shadings on a PDF page.

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

constexpr int kSize = 300;
constexpr double kScale = 10;  // pixels a unit; the world's origin in the middle

// Polyline loops of squares (x, y, side), each as a HATCH path with these flags.
std::string loops(const std::vector<std::array<double, 3>>& squares) {
    std::string out = groups({{91, std::to_string(squares.size())}});
    for (const auto& [x, y, side] : squares) {
        out += groups({{92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}});
        for (const auto& [px, py] :
             {std::pair{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}})
            out += groups({{10, std::to_string(px)}, {20, std::to_string(py)}});
        out += groups({{97, "0"}});
    }
    return out;
}

// A hatch of one pattern line family: angle, base point, offset, dashes.
std::string patternHatch(const char* angle, const char* offsetX, const char* offsetY,
                         std::initializer_list<const char*> dashes, const char* baseX = "0.3",
                         const char* baseY = "0.1") {
    std::string out = groups({{0, "HATCH"},
                              {8, "0"},
                              {62, "7"},
                              {10, "0"},
                              {20, "0"},
                              {30, "0"},
                              {210, "0"},
                              {220, "0"},
                              {230, "1"},
                              {2, "BESPOKE"},
                              {70, "0"},
                              {71, "0"}}) +
                      loops({{-14, -14, 28}}) +
                      groups({{75, "0"},
                              {76, "2"},
                              {52, "0"},
                              {41, "1"},
                              {77, "0"},
                              {78, "1"},
                              {53, angle},
                              {43, baseX},
                              {44, baseY},
                              {45, offsetX},
                              {46, offsetY},
                              {79, std::to_string(dashes.size())}});
    for (const char* d : dashes)
        out += groups({{49, d}});
    return out + groups({{98, "0"}});
}

QImage frame(const Drawing& drawing) {
    QString error;
    auto document = cad::DxfReader::readBytes(drawing.build(), QStringLiteral("hatch.dxf"), &error);
    EXPECT_TRUE(document) << error.toStdString();
    if (!document)
        return {};
    cad::Selection selection;
    cad::CadView view(*document, selection);
    view.resize(kSize, kSize);
    view.viewTransform().setViewport(QSize(kSize, kSize));
    view.viewTransform().setScale(kScale);
    view.viewTransform().setCenter({0, 0});
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    view.renderFrame(image);
    return image;
}

QPoint pixel(double x, double y) {
    return QPoint(int(kSize / 2 + x * kScale), int(kSize / 2 - y * kScale));
}

// Where a row or column of the frame crosses strokes: the middle of each inked run.
std::vector<double> crossings(const QImage& image, bool alongRow, int at) {
    std::vector<double> out;
    int start = -1;
    for (int i = 0; i <= kSize; ++i) {
        const bool ink =
            i < kSize && qGray(alongRow ? image.pixel(i, at) : image.pixel(at, i)) > 60;
        if (ink && start < 0)
            start = i;
        if (!ink && start >= 0) {
            out.push_back((start + i - 1) / 2.0);
            start = -1;
        }
    }
    return out;
}

double medianStep(std::vector<double> positions) {
    std::vector<double> steps;
    for (size_t i = 1; i < positions.size(); ++i)
        steps.push_back(positions[i] - positions[i - 1]);
    if (steps.empty())
        return 0;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

}  // namespace

// A pattern of the file's own, none of the named ones: lines at 30 and 160 degrees, 2 units
// apart; the second's offset points to the lines' right-hand side (and half a unit along).
TEST(cadHatches, AHatchDrawsItsOwnPatternLinesAtTheirAngleAndSpacing) {
    struct Case {
        const char* angle;
        double degrees;
        const char* offsetX;
        const char* offsetY;  // 2 units across the lines, and some along them
    } const cases[] = {{"30", 30, "-1.0", "1.7320508"}, {"160", 160, "0.2138", "2.0498"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Drawing d;
        // The lines' base point far off: the lines through the hatch are some way from it.
        d.entities = patternHatch(c.angle, c.offsetX, c.offsetY, {}, "40.3", "30.1");
        const QImage image = frame(d);
        // Crossings along a row come 2 / |sin| apart, down a column 2 / |cos|.
        const double a = c.degrees * M_PI / 180;
        const double rowStep = medianStep(crossings(image, true, kSize / 2));
        const double columnStep = medianStep(crossings(image, false, kSize / 2));
        ASSERT_GT(rowStep, 0);
        ASSERT_GT(columnStep, 0);
        const double measured = std::atan2(columnStep, rowStep) * 180 / M_PI;
        EXPECT_NEAR(measured, std::atan(std::abs(std::tan(a))) * 180 / M_PI, 1.5);
        EXPECT_NEAR(rowStep * std::abs(std::sin(a)) / kScale, 2.0, 0.1);
        // Which way they lean: from a crossing of the middle row, 15 pixels up along the line.
        const std::vector<double> middle = crossings(image, true, kSize / 2);
        const double x = middle[middle.size() / 2] + 15 * std::cos(a) / std::sin(a);
        int ink = 0;
        for (int dx = -1; dx <= 1; ++dx)
            ink = std::max(ink, qGray(image.pixel(int(x) + dx, kSize / 2 - 15)));
        EXPECT_GT(ink, 60);
    }
}

// Dashes of 1 and gaps of 1 along horizontal lines 1 apart, each line shifted half a dash
// along: the dashes of one line start where those of the next are half way.
TEST(cadHatches, DashesOfAPatternLineKeepStepFromLineToLine) {
    Drawing d;
    d.entities = patternHatch("0", "0.5", "1", {"1", "-1"});
    const QImage image = frame(d);
    auto starts = [&](double y) {
        std::vector<double> out;
        const int row = pixel(0, y).y();
        for (int x = pixel(-10, 0).x(); x < pixel(10, 0).x(); ++x)
            if (qGray(image.pixel(x, row)) > 60 && qGray(image.pixel(x - 1, row)) <= 60)
                out.push_back(x);
        return out;
    };
    // Lines through y = 0.1 + k; the base point (0.3, 0.1) starts a dash on line 0.
    const std::vector<double> line0 = starts(0.1), line1 = starts(1.1);
    ASSERT_GE(line0.size(), 8u);
    ASSERT_GE(line1.size(), 8u);
    EXPECT_NEAR(medianStep(line0), 2 * kScale, 1);
    auto phase = [](double x) { return std::fmod(std::fmod(x, 20.0) + 20.0, 20.0); };
    EXPECT_NEAR(phase(line0[2] - pixel(0.3, 0).x()), 0, 1.5);
    EXPECT_NEAR(phase(line1[2] - pixel(0.8, 0).x()), 0, 1.5);
}

// Three squares one inside the other: normal fills by odd parity, outer fills only the outer
// ring, ignore fills all of it.
TEST(cadHatches, IslandsAreFilledByTheHatchStyle) {
    struct Case {
        const char* style;
        bool ring, island, inner;
    } const cases[] = {
        {"0", true, false, true}, {"1", true, false, false}, {"2", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("style ") + c.style);
        Drawing d;
        d.entities = groups({{0, "HATCH"},
                             {8, "0"},
                             {62, "1"},
                             {10, "0"},
                             {20, "0"},
                             {30, "0"},
                             {210, "0"},
                             {220, "0"},
                             {230, "1"},
                             {2, "SOLID"},
                             {70, "1"},
                             {71, "0"}}) +
                     loops({{-12, -12, 24}, {-8, -8, 16}, {-4, -4, 8}}) +
                     groups({{75, c.style}, {76, "1"}, {98, "0"}});
        const QImage image = frame(d);
        auto red = [&](double x) { return qRed(image.pixel(pixel(x, 0))) > 200; };
        EXPECT_EQ(red(-10), c.ring);
        EXPECT_EQ(red(-6), c.island);
        EXPECT_EQ(red(0), c.inner);
        EXPECT_FALSE(red(-13));
    }
}

namespace {

// A square hatch from -10 to 10 with a gradient from red to blue.
Drawing gradientDrawing(const char* name, const char* angleRadians) {
    Drawing d;
    d.version = "AC1018";
    d.entities = groups({{0, "HATCH"},
                         {8, "0"},
                         {62, "7"},
                         {10, "0"},
                         {20, "0"},
                         {30, "0"},
                         {210, "0"},
                         {220, "0"},
                         {230, "1"},
                         {2, "SOLID"},
                         {70, "1"},
                         {71, "0"}}) +
                 loops({{-10, -10, 20}}) +
                 groups({{75, "0"},
                         {76, "1"},
                         {98, "0"},
                         {450, "1"},
                         {451, "0"},
                         {452, "0"},
                         {453, "2"},
                         {463, "0"},
                         {63, "1"},
                         {421, "16711680"},
                         {463, "1"},
                         {63, "5"},
                         {421, "255"},
                         {460, angleRadians},
                         {461, "0"},
                         {462, "1"},
                         {470, name}});
    return d;
}

// How far from red towards blue a pixel is, 0..1.
double blueness(QRgb p) {
    return qBlue(p) / double(qRed(p) + qBlue(p) + 1);
}

}  // namespace

TEST(cadHatches, ALinearGradientRunsFromItsFirstToItsSecondColourAlongItsAngle) {
    struct Case {
        const char* angle;
        cad::Point2 from, to;  // where it is red and where blue
    } const cases[] = {{"0", {-9, 0}, {9, 0}}, {"1.5707963", {0, -9}, {0, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const QImage image = frame(gradientDrawing("LINEAR", c.angle));
        double last = -1;
        for (int i = 0; i <= 6; ++i) {
            const double t = i / 6.0;
            const QRgb p = image.pixel(
                pixel(c.from.x + (c.to.x - c.from.x) * t, c.from.y + (c.to.y - c.from.y) * t));
            const double b = blueness(p);
            EXPECT_GT(b, last) << "step " << i;  // steadily bluer
            EXPECT_NEAR(b, 0.05 + 0.9 * t, 0.12) << "step " << i;
            EXPECT_LT(qGreen(p), 30);
            last = b;
        }
        // Across the angle the colour stays.
        const cad::Point2 mid{(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2};
        const cad::Point2 side{mid.x + (c.to.y - c.from.y) / 2, mid.y - (c.to.x - c.from.x) / 2};
        EXPECT_NEAR(blueness(image.pixel(pixel(mid.x, mid.y))),
                    blueness(image.pixel(pixel(side.x, side.y))), 0.03);
    }
}

// The other kinds: the second (light) colour where each puts its light.
TEST(cadHatches, GradientKindsPutTheSecondColourWhereTheirLightIs) {
    struct Case {
        const char* name;
        cad::Point2 blue, red;
    } const cases[] = {
        {"CYLINDER", {0, 5}, {-9.5, 5}},           {"INVCYLINDER", {-9.5, 5}, {0, 5}},
        {"SPHERICAL", {0, 0}, {-9.5, 9.5}},        {"INVSPHERICAL", {-9.5, 9.5}, {0, 0}},
        {"HEMISPHERICAL", {0, -9.5}, {-9.5, 9.5}}, {"CURVED", {3, -9.5}, {3, 9.5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = frame(gradientDrawing(c.name, "0"));
        EXPECT_GT(blueness(image.pixel(pixel(c.blue.x, c.blue.y))), 0.8);
        EXPECT_LT(blueness(image.pixel(pixel(c.red.x, c.red.y))), 0.25);
    }
}

// On the page the gradient is a shading, not an image: its colours run as on screen.
TEST(cadHatches, AGradientIsAVectorShadingOnAPdfPage) {
    const QString drawing =
        writeTemporary(QStringLiteral("gradient.dxf"), gradientDrawing("LINEAR", "0").build());
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("gradient.pdf"));
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(drawing));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).trimmed().count(QLatin1Char('\n')),
              1);  // the heading and its rule: no image
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("gradient-page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                  QStringLiteral("-singlefile"), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The square fills the page within its margins; along its middle row red turns blue.
    const int row = page.height() / 2;
    const double left = blueness(page.pixel(page.width() / 8, row)),
                 middle = blueness(page.pixel(page.width() / 2, row)),
                 right = blueness(page.pixel(page.width() * 7 / 8, row));
    EXPECT_LT(left, 0.25);
    EXPECT_NEAR(middle, 0.5, 0.15);
    EXPECT_GT(right, 0.75);
}
