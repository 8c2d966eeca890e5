// Printing through Qt PrintSupport, to a PDF printer so the pages can be read back: the
// drawing fitted on one sheet, and tiled over several at a scale.

#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/output/PageSetup.h"
#include "cadeditor/output/PageTiling.h"
#include "cadeditor/output/PrintService.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

std::unique_ptr<cad::Document> strip() {
    Drawing d;
    d.entities =
        groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1000"}, {21, "0"}}) +
        groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "100"}, {11, "1000"}, {21, "100"}}) +
        groups({{0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "40"}, {40, "20"}, {1, "Printed strip"}});
    QString error;
    auto document = cad::DxfReader::readBytes(d.build(), QStringLiteral("strip.dxf"), &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

QString pdfinfo(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(cadPrinting, TilesCoverTheDrawingRowByRow) {
    const cad::Box extents{0, 0, 1000, 100};
    // 1 unit per mm on 190 x 277 mm pages: six columns, one row.
    const auto tiles = cad::tilePages(extents, 1.0, QSizeF(190, 277));
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_DOUBLE_EQ(tiles[0].minX, 0);
    EXPECT_DOUBLE_EQ(tiles[0].maxY, 100);
    EXPECT_DOUBLE_EQ(tiles[5].minX, 950);
    EXPECT_GE(tiles[5].maxX, 1000);
    EXPECT_EQ(cad::tilePages(extents, 0.001, QSizeF(190, 277)).size(), 0u)
        << "more than 1000 pages";
    EXPECT_EQ(cad::tilePages(extents, 10.0, QSizeF(190, 277)).size(), 1u);
}

TEST(cadPrinting, FittedAndTiledPagesReachThePrinter) {
    auto document = strip();
    ASSERT_TRUE(document);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString fitted = QDir(testenv::root()).filePath(QStringLiteral("fitted.pdf"));
    printer.setOutputFileName(fitted);
    cad::PrintService::printFitted(printer, *document, -1);
    EXPECT_TRUE(pdfinfo(fitted).contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));

    const QString tiled = QDir(testenv::root()).filePath(QStringLiteral("tiled.pdf"));
    printer.setOutputFileName(tiled);
    const size_t expected =
        cad::tilePages(document->extents(), 1.0,
                       printer.pageLayout().paintRect(QPageLayout::Millimeter).size())
            .size();
    ASSERT_GT(expected, 1u);
    cad::PrintService::printTiled(printer, *document, -1, 1.0);
    EXPECT_TRUE(
        pdfinfo(tiled).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(expected))))
        << pdfinfo(tiled).toStdString();
}

// A page setup's paper as seen: turned by the plot rotation with its margins, the layout at
// its scale from the printable part's corner and plot offset, centred, or fitted.
TEST(cadPrinting, APageSetupPlacesItsLayoutOnItsPaper) {
    cad::Document document;
    cad::Layout layout;
    layout.paperWidth = 210;
    layout.paperHeight = 297;
    layout.marginLeft = 1;
    layout.marginBottom = 2;
    layout.marginRight = 3;
    layout.marginTop = 4;
    const struct {
        int rotation;
        QSizeF paper;
        QRectF printable;
    } turns[] = {
        {0, {210, 297}, QRectF(QPointF(1, 4), QPointF(207, 295))},
        {1, {297, 210}, QRectF(QPointF(2, 1), QPointF(293, 207))},
        {2, {210, 297}, QRectF(QPointF(3, 2), QPointF(209, 293))},
        {3, {297, 210}, QRectF(QPointF(4, 3), QPointF(295, 209))},
    };
    for (const auto& turn : turns) {
        layout.rotation = turn.rotation;
        const auto page = cad::layoutPaper(document, layout);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->paperMm, turn.paper) << turn.rotation;
        EXPECT_EQ(page->printableMm, turn.printable) << turn.rotation;
    }
    layout.rotation = 0;
    layout.plotOrigin = {5, 6};
    layout.scaleNumerator = 1;
    layout.scaleDenominator = 2;  // half a millimetre a unit
    auto page = cad::layoutPaper(document, layout);
    ASSERT_TRUE(page);
    // The layout's origin 5 mm right of and 6 mm above the printable part's lower-left.
    EXPECT_DOUBLE_EQ(page->originMm.x(), 1 + 5);
    EXPECT_DOUBLE_EQ(page->originMm.y(), 295 - 6);
    EXPECT_DOUBLE_EQ(page->mmPerUnit, 0.5);
    layout.paperUnits = 0;  // the scale counts inches
    EXPECT_DOUBLE_EQ(cad::layoutPaper(document, layout)->mmPerUnit, 0.5 * 25.4);
    layout.paperUnits = 1;

    // Fitted (a standard scale of 0) and centred pages of its plot window.
    layout.plotType = 4;
    layout.windowMin = {0, 0};
    layout.windowMax = {100, 50};
    layout.plotFlags = 16;
    layout.standardScaleType = 0;
    page = cad::layoutPaper(document, layout);
    EXPECT_DOUBLE_EQ(page->mmPerUnit, 206.0 / 100);
    EXPECT_DOUBLE_EQ(page->originMm.x() + 50 * page->mmPerUnit, page->printableMm.center().x());
    layout.plotFlags = 4;
    page = cad::layoutPaper(document, layout);
    EXPECT_DOUBLE_EQ(page->mmPerUnit, 0.5);
    EXPECT_DOUBLE_EQ(page->originMm.y() - 25 * page->mmPerUnit, page->printableMm.center().y());

    layout.paperWidth = 0;
    EXPECT_FALSE(cad::layoutPaper(document, layout)) << "no page setup";
}
