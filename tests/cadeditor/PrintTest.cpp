// Printing through Qt PrintSupport, to a PDF printer so the pages can be read back: the
// drawing fitted on one sheet, and tiled over several at a scale.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/output/PageSetup.h"
#include "cadeditor/output/PageTiling.h"
#include "cadeditor/output/PrintChoices.h"
#include "cadeditor/output/PrintService.h"
#include "cadeditor/panels/PrintDialog.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/ToolDriver.h"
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
    const QString fitted = QDir(testenv::root()).filePath(QStringLiteral("fitted.pdf"));
    printer.setOutputFileName(fitted);
    ASSERT_TRUE(cad::PrintService::printPage(printer, *document,
                                             cad::planPrint(*document, -1, cad::PrintChoices())));
    // The strip is wide: an A4 page turned to landscape.
    const QString info = pdfinfo(fitted);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595"))))
        << info.toStdString();

    const QString tiled = QDir(testenv::root()).filePath(QStringLiteral("tiled.pdf"));
    printer.setOutputFileName(tiled);
    printer.setFullPage(false);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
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

// The paper and orientation the choices give: the drawing's shape, the smallest ISO paper
// that holds it at a scale, what the member chose, a window's shape.
TEST(cadPrinting, ChoicesGiveThePaperAndOrientationThatFitTheDrawing) {
    auto document = strip();  // 1000 x 100 units
    ASSERT_TRUE(document);
    cad::PrintChoices choices;
    cad::PrintPage page = cad::planPrint(*document, -1, choices);
    EXPECT_EQ(page.pageSize.id(), QPageSize::A4);
    EXPECT_EQ(page.orientation, QPageLayout::Landscape);
    EXPECT_NEAR(page.paper.mmPerUnit, (297 - 20) / 1000.0, 1e-9) << "fitted within 10 mm";

    choices.fit = false;
    choices.unitsPerMm = 2;  // 500 mm long, and margins: A2 (594 mm) holds it
    page = cad::planPrint(*document, -1, choices);
    EXPECT_EQ(page.pageSize.id(), QPageSize::A2);
    EXPECT_DOUBLE_EQ(page.paper.mmPerUnit, 0.5);

    choices.paper = QStringLiteral("A3");
    choices.orientation = cad::PrintChoices::Orientation::Portrait;
    page = cad::planPrint(*document, -1, choices);
    EXPECT_EQ(page.pageSize.id(), QPageSize::A3);
    EXPECT_EQ(page.paper.paperMm, QSizeF(297, 420));

    choices = cad::PrintChoices();
    choices.area = cad::PrintChoices::Area::Window;
    choices.window = {0, 0, 100, 200};
    page = cad::planPrint(*document, -1, choices);
    EXPECT_EQ(page.orientation, QPageLayout::Portrait);
    EXPECT_NEAR(page.paper.mmPerUnit, (297 - 20) / 200.0, 1e-9);
    // and nothing of the strip beyond the window is printed.
    const QImage image = cad::PrintService::pageImage(*document, page, 50);
    const QRectF window = page.paper.toPaper(choices.window);
    const double px = 50 / 25.4;
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                ++(window.adjusted(-1, -1, 1, 1).contains(QPointF(x / px, y / px)) ? inside
                                                                                   : outside);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

// What the preview shows is what prints: the preview's page rendered at the printer's
// resolution against the page Qt's print-to-PDF wrote, read back by poppler.
TEST(cadPrinting, ThePreviewShowsThePageAsItPrints) {
    Drawing d;
    d.entities =
        groups({{0, "LWPOLYLINE"},
                {8, "0"},
                {370, "100"},
                {90, "4"},
                {70, "1"},
                {10, "0"},
                {20, "0"},
                {10, "300"},
                {20, "0"},
                {10, "300"},
                {20, "200"},
                {10, "0"},
                {20, "200"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {370, "35"}, {10, "150"}, {20, "100"}, {40, "80"}}) +
        groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "300"}, {21, "200"}}) +
        groups(
            {{0, "TEXT"}, {8, "0"}, {10, "20"}, {20, "170"}, {40, "12"}, {1, "Preview = print"}});
    QString error;
    auto document = cad::DxfReader::readBytes(d.build(), QStringLiteral("page.dxf"), &error);
    ASSERT_TRUE(document) << error.toStdString();
    const cad::PrintPage page = cad::planPrint(*document, -1, cad::PrintChoices());
    const int dpi = 100;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(dpi);
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(cad::PrintService::printPage(printer, *document, page));
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("printed"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage printed =
        QImage(prefix + QStringLiteral("-1.png")).convertToFormat(QImage::Format_RGB32);
    const QImage preview =
        cad::PrintService::pageImage(*document, page, dpi).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    ASSERT_LE(std::abs(printed.width() - preview.width()), 1);
    ASSERT_LE(std::abs(printed.height() - preview.height()), 1);
    // Pixel by pixel each page's grey within the range of the other's a pixel around, give or
    // take 48 levels (poppler snaps strokes to whole pixels, which Qt's raster smooths), and
    // as much ink on both: the same page, the same lines as wide.
    auto gray = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height()
                   ? qGray(image.pixel(x, y))
                   : 255;
    };
    auto within = [&](const QImage& from, const QImage& to, int x, int y) {
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                low = std::min(low, gray(to, x + dx, y + dy));
                high = std::max(high, gray(to, x + dx, y + dy));
            }
        const int g = gray(from, x, y);
        return g >= low - 48 && g <= high + 48;
    };
    int differing = 0;
    double printedInk = 0, previewInk = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) {
            printedInk += 255 - gray(printed, x, y);
            previewInk += 255 - gray(preview, x, y);
            differing += !within(preview, printed, x, y) || !within(printed, preview, x, y);
        }
    ASSERT_GT(previewInk, 255.0 * 3000);
    EXPECT_LT(differing, preview.width() * preview.height() / 2000) << differing << " pixels";
    EXPECT_NEAR(printedInk, previewInk, previewInk * 0.05) << "lines as wide in both";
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

// The dialog's choices give the page its preview shows, and they are kept between starts.
TEST(cadPrinting, TheDialogsChoicesGiveItsPageAndAreKept) {
    auto document = strip();
    ASSERT_TRUE(document);
    cad::PrintChoices choices;
    cad::PrintDialog dialog(*document, -1, {0, 0, 500, 100}, choices, true);
    dialog.findChild<QComboBox*>(QStringLiteral("paper"))->setCurrentIndex(2);        // A3
    dialog.findChild<QComboBox*>(QStringLiteral("orientation"))->setCurrentIndex(1);  // 세로
    dialog.findChild<QComboBox*>(QStringLiteral("scale"))->setCurrentIndex(1);
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("unitsPerMm"))->setValue(5);
    dialog.findChild<QComboBox*>(QStringLiteral("area"))->setCurrentIndex(1);  // the view
    dialog.findChild<QCheckBox*>(QStringLiteral("monochrome"))->setChecked(true);
    const cad::PrintPage page = dialog.page();
    EXPECT_EQ(page.pageSize.id(), QPageSize::A3);
    EXPECT_EQ(page.paper.paperMm, QSizeF(297, 420));
    EXPECT_DOUBLE_EQ(page.paper.mmPerUnit, 0.2);
    EXPECT_TRUE(page.monochrome);
    // The view's middle (250, 50) in the page's middle.
    EXPECT_NEAR(page.paper.originMm.x() + 250 * 0.2, 297 / 2.0, 1e-9);
    // The preview is the page at its own resolution.
    const QImage shown = dialog.previewImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 297.0 / 420, 0.01);

    const QString file = QDir(testenv::root()).filePath(QStringLiteral("print.conf"));
    {
        QSettings settings(file, QSettings::IniFormat);
        dialog.choices().save(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    cad::PrintChoices kept;
    kept.load(settings);
    EXPECT_EQ(kept.paper, QStringLiteral("A3"));
    EXPECT_EQ(kept.orientation, cad::PrintChoices::Orientation::Portrait);
    EXPECT_FALSE(kept.fit);
    EXPECT_DOUBLE_EQ(kept.unitsPerMm, 5);
    EXPECT_EQ(kept.area, cad::PrintChoices::Area::View);
    EXPECT_TRUE(kept.monochrome);
}

// "창 지정" closes the dialog for two corners picked on the drawing, then it comes back with
// that window to print.
TEST(cadPrinting, AWindowPickedOnTheDrawingComesBackToTheDialog) {
    harness::ToolDriver d;
    Drawing drawing;
    drawing.entities = line(-20, -20, 20, 20);
    d.load(drawing);
    auto visibleDialog = [] {
        cad::PrintDialog* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<cad::PrintDialog*>(w); dialog && dialog->isVisible())
                found = dialog;
        return found;
    };
    QTimer::singleShot(0, [&] {
        cad::PrintDialog* dialog = visibleDialog();
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton*>(QStringLiteral("pickWindow"))->click();
    });
    d.command(QStringLiteral("PrintPreview"));
    EXPECT_FALSE(d.idle()) << "picking the window";
    d.type(QStringLiteral("-5,-5"));
    cad::PrintChoices shown;
    bool reopened = false;
    QTimer watch;  // the dialog opens again a moment after the second corner
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (cad::PrintDialog* dialog = visibleDialog()) {
            reopened = true;
            shown = dialog->choices();
            dialog->reject();
        }
    });
    watch.start(10);
    d.type(QStringLiteral("5,10"));
    for (int i = 0; i < 200 && !reopened; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    watch.stop();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(shown.area, cad::PrintChoices::Area::Window);
    EXPECT_DOUBLE_EQ(shown.window.minX, -5);
    EXPECT_DOUBLE_EQ(shown.window.maxY, 10);
    EXPECT_TRUE(d.idle());
}
