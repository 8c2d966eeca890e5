// Line weights: on screen by their widths when the drawing's $LWDISPLAY or the view's switch
// says so, every line a pixel wide otherwise; on a PDF page at their real widths, "Default"
// at the drawing's $LWDEFAULT.

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// Horizontal lines at y = 10, 20, ... with these weights (1/100 mm; -3 Default).
Drawing weightedLines(const std::vector<int>& weights, const char* lwdisplay) {
    Drawing d;
    d.header = groups({{9, "$LWDISPLAY"}, {290, lwdisplay}, {9, "$LWDEFAULT"}, {370, "25"}});
    for (size_t i = 0; i < weights.size(); ++i) {
        const std::string y = std::to_string(10 * (i + 1));
        d.entities += groups({{0, "LINE"},
                              {8, "0"},
                              {370, std::to_string(weights[i])},
                              {10, "0"},
                              {20, y},
                              {11, "100"},
                              {21, y}});
    }
    return d;
}

// How wide a horizontal stroke near a row is, from its ink across a column: a line of
// w pixels covers w pixels' worth, however the antialiasing spreads it.
double strokeWidth(const QImage& image, int x, int y, bool onBlack, int reach = 12) {
    double ink = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        if (y + dy < 0 || y + dy >= image.height())
            continue;
        const int g = qGray(image.pixel(x, y + dy));
        ink += (onBlack ? g : 255 - g) / 255.0;
    }
    return ink;
}

// The drawing's model space on a PDF page of 200 points, rendered at 600 dots an inch.
QImage pageAt600Dpi(const Drawing& d, const QString& name) {
    const QString drawing = writeTemporary(name + QStringLiteral(".dxf"), d.build());
    const QString pdf = QDir(testenv::root()).filePath(name + QStringLiteral(".pdf"));
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(drawing));
    editor.ProcessXML(harness::envelope(
        QStringLiteral("<save><ExportParams FileName=\"%1\" Format=\".pdf\"><PageWidth>200"
                       "</PageWidth><PageHeight>200</PageHeight><LayoutExportMode>1"
                       "</LayoutExportMode></ExportParams></save>")
            .arg(pdf)));
    EXPECT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString prefix = QDir(testenv::root()).filePath(name + QStringLiteral("-page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("600"),
                  QStringLiteral("-singlefile"), pdf, prefix});
    render.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png"));
}

// The dark runs down column x, top to bottom: each one's first and last row.
std::vector<std::pair<int, int>> darkRuns(const QImage& page, int x) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < page.height(); ++y) {
        if (qGray(page.pixel(x, y)) > 200)
            continue;
        if (!runs.empty() && y - runs.back().second <= 2)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

}  // namespace

TEST(cadLineweights, OnScreenEveryWeightShowsByItsWidthWhenShown) {
    const std::vector<int> weights = {13, 30, 50, 100, 211};
    for (const char* lwdisplay : {"1", "0"}) {
        for (const bool switched : {false, true}) {
            SCOPED_TRACE(std::string("LWDISPLAY ") + lwdisplay + (switched ? ", switched" : ""));
            cad::CadEditor editor;
            editor.resize(400, 300);
            editor.ProcessXML(harness::load(writeTemporary(
                QStringLiteral("weights.dxf"), weightedLines(weights, lwdisplay).build())));
            ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
            bool shown = std::string(lwdisplay) == "1";
            if (switched) {
                shown = !shown;
                editor.ProcessXML(
                    harness::commands(QStringLiteral("Lwdisplay,") + (shown ? "on" : "off")));
            }
            const QString status = editor.ProcessXML(harness::envelope(
                QStringLiteral("<command text=\"GetCommandStatus Lwdisplay\"/>")));
            EXPECT_TRUE(status.contains(shown ? QStringLiteral("Result=\"on\"")
                                              : QStringLiteral("Result=\"off\"")))
                << status.toStdString();
            cad::CadView& view = editor.view();
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            view.viewTransform().setViewport(image.size());
            view.viewTransform().setScale(4);
            view.viewTransform().setCenter({50, 30});
            view.renderFrame(image);
            const double perMm = view.logicalDpiX() / 25.4;
            double previous = 0;
            for (size_t i = 0; i < weights.size(); ++i) {
                const QPointF at = view.viewTransform().toScreen({50, 10.0 * (i + 1)});
                const double width = strokeWidth(image, int(at.x()), int(at.y()), true);
                const double expected =
                    shown ? std::max(1.0, std::ceil(weights[i] / 100.0 * perMm - 0.05)) : 1.0;
                EXPECT_NEAR(width, expected, 0.35) << weights[i] / 100.0 << " mm";
                if (shown && i > 0 && weights[i] >= 2 * weights[i - 1]) {
                    EXPECT_GT(width, previous + 0.5) << weights[i] / 100.0 << " mm";
                }
                previous = width;
            }
        }
    }
}

// A page of 200 points rendered at 600 dots an inch: a millimetre is 23.6 pixels.
TEST(cadLineweights, OnAPdfPageLinesHaveTheirRealWidths) {
    const std::vector<int> weights = {100, 50, -3 /* Default: $LWDEFAULT 0.25 */, 0};
    const double expectedMm[] = {1.0, 0.5, 0.25, 0.13 /* the thinnest that prints */};
    const QImage page = pageAt600Dpi(weightedLines(weights, "0"), QStringLiteral("paper-weights"));
    ASSERT_FALSE(page.isNull());
    // The strokes down the page's middle column, top (y = 40) to bottom (y = 10).
    const int x = page.width() / 2;
    const std::vector<std::pair<int, int>> strokes = darkRuns(page, x);
    ASSERT_EQ(strokes.size(), weights.size());
    const double perMm = 600 / 25.4;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const double width =
            strokeWidth(page, x, (strokes[i].first + strokes[i].second) / 2, false, 40);
        EXPECT_NEAR(width, expectedMm[weights.size() - 1 - i] * perMm, 2.0)
            << expectedMm[weights.size() - 1 - i] << " mm";
    }
}

// A point on paper is a dot at least as wide as its line weight, as on screen it is a pixel:
// a point of the Default weight inks as wide as a line of it beside it.
TEST(cadLineweights, OnAPdfPageAPointIsADotOfItsWeight) {
    Drawing d = weightedLines({-3}, "0");
    d.entities += groups({{0, "POINT"}, {8, "0"}, {10, "50"}, {20, "30"}});
    d.entities += groups({{0, "POINT"}, {8, "0"}, {370, "100"}, {10, "50"}, {20, "50"}});
    const QImage page = pageAt600Dpi(d, QStringLiteral("paper-points"));
    ASSERT_FALSE(page.isNull());
    // Down the middle column: the 1 mm point (y = 50), the default point (y = 30), the line.
    const int x = page.width() / 2;
    const std::vector<std::pair<int, int>> marks = darkRuns(page, x);
    ASSERT_EQ(marks.size(), 3u);
    const double perMm = 600 / 25.4;
    auto ink = [&](const std::pair<int, int>& m) {
        return strokeWidth(page, x, (m.first + m.second) / 2, false, 40);
    };
    EXPECT_NEAR(ink(marks[0]), 1.0 * perMm, 3.0);
    EXPECT_NEAR(ink(marks[1]), 0.25 * perMm, 2.0);
    EXPECT_NEAR(ink(marks[2]), 0.25 * perMm, 2.0);
}
