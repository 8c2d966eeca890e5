// Printing through Qt PrintSupport, to a PDF printer so the pages can be read back: the
// drawing fitted on one sheet, and tiled over several at a scale.

#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/output/PageTiling.h"
#include "cadeditor/output/PrintService.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// The two lines span 1000 x 100 units and the text lies between them, so the lines set the
// extents. The shape is far wider than a page, which makes tiling at 1 unit per mm need several
// columns. The document is read from memory, without a temporary file.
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

// The exit code is not checked. If the tool fails, the text comes back without a page count and
// the caller's pattern does not match.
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
    // 1000 / 190 is 5.26, rounded up to six columns, and a height of 100 fits in one row of 277.
    // The last tile starts at 5 * 190 = 950.
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_DOUBLE_EQ(tiles[0].minX, 0);
    EXPECT_DOUBLE_EQ(tiles[0].maxY, 100);
    EXPECT_DOUBLE_EQ(tiles[5].minX, 950);
    EXPECT_GE(tiles[5].maxX, 1000);
    // At 0.001 units per mm a page covers 0.19 x 0.277 units, which would take 5264 columns and
    // 362 rows. The result is then empty, not a shortened list.
    EXPECT_EQ(cad::tilePages(extents, 0.001, QSizeF(190, 277)).size(), 0u)
        << "more than 1000 pages";
    // A page now covers 1900 x 2770 units, more than the whole drawing.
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
    // The expected count uses the printer's own printable area in millimetres, so it follows
    // whatever margins the printer has. tilePages() itself is checked against fixed numbers above;
    // here the point is that as many pages reach the file.
    const size_t expected =
        cad::tilePages(document->extents(), 1.0,
                       printer.pageLayout().paintRect(QPageLayout::Millimeter).size())
            .size();
    // With a single tile this would show no more than the fitted print does.
    ASSERT_GT(expected, 1u);
    cad::PrintService::printTiled(printer, *document, -1, 1.0);
    EXPECT_TRUE(
        pdfinfo(tiled).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(expected))))
        << pdfinfo(tiled).toStdString();
}
