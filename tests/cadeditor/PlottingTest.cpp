// What goes on paper: layers marked not to plot, and Defpoints, are drawn on screen and left
// out of print and PDF; on white paper colour 7 is black, and monochrome paints every colour
// black but keeps images as they are.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/output/PrintService.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"
#include "cadeditor/view/DrawingRenderer.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// Texts on a plotted layer, on one marked not to plot (DXF 290 0) and on Defpoints.
Drawing layeredTexts() {
    Drawing d;
    d.layers =
        layer("Notes", 3) + layer("Defpoints", 7) +
        groups({{0, "LAYER"}, {2, "Sketch"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"}, {290, "0"}});
    auto text = [](const char* layerName, double y, const char* words) {
        return groups({{0, "TEXT"},
                       {8, layerName},
                       {10, "0"},
                       {20, std::to_string(y)},
                       {40, "5"},
                       {1, words}});
    };
    // Each text is 5 high and 10 above the last, so the gaps let the screen check look at one at a
    // time. No word occurs in two of them, so a word found in the PDF tells which layer was
    // printed.
    d.entities = text("Notes", 0, "Plotted note") + text("Sketch", 10, "Sketch only") +
                 text("Defpoints", 20, "Definition point");
    return d;
}

QString pdftotext(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The output is read only once the tool has ended. If it cannot run the result is an empty
    // string, which the search for the plotted text turns into a failure.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

}  // namespace

TEST(cadPlotting, NotPlottedLayersAreOnScreenButNotOnPaper) {
    const Drawing d = layeredTexts();
    QString error;
    auto document = cad::DxfReader::readBytes(d.build(), QStringLiteral("layers.dxf"), &error);
    ASSERT_TRUE(document) << error.toStdString();

    // On screen, each of the three texts shows.
    cad::Selection selection;
    cad::CadView view(*document, selection);
    view.resize(300, 200);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    // The viewport has to be the image's size, or toScreen() below would point at other pixels
    // than the ones painted. At 3 pixels a unit the texts are 15 pixels high and 30 apart.
    view.viewTransform().setViewport(image.size());
    view.viewTransform().setScale(3);
    view.viewTransform().setCenter({30, 12});
    view.renderFrame(image);
    for (double y : {0.0, 10.0, 20.0}) {
        // The point is 2 units above the baseline. The 4 pixels either way are 1.3 units, so the
        // rows looked at run from about 0.7 to 3.3 of the text's 5 units and never reach its
        // neighbours.
        const QPointF at = view.viewTransform().toScreen({10, y + 2});
        int ink = 0;
        // Ink on screen is what is brighter than 80, the reverse of the tests on paper. More than
        // 10 of the 40 x 9 pixels must be lit.
        for (int x = int(at.x()) - 20; x < int(at.x()) + 20; ++x)
            for (int dy = -4; dy <= 4; ++dy)
                ink += qGray(image.pixel(x, int(at.y()) + dy)) > 80;
        EXPECT_GT(ink, 10) << "text at y " << y;
    }

    // In the PDF and in print only the plotted one.
    const QString drawing = writeTemporary(QStringLiteral("layers.dxf"), d.build());
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("layers.pdf"));
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(drawing));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no real printer, and the format and file name have to be set before
    // printing starts.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = QDir(testenv::root()).filePath(QStringLiteral("printed-layers.pdf"));
    printer.setOutputFileName(printed);
    cad::PrintService::printFitted(printer, *document, -1);
    for (const QString& file : {pdf, printed}) {
        const QString text = pdftotext(file);
        // This check gives the next two their meaning: an empty text would pass both of them.
        EXPECT_TRUE(text.contains(QStringLiteral("Plotted note"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Sketch"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Definition"))) << text.toStdString();
    }
}

// On white paper: colour 7 black, red red; monochrome: both black, the image in its colours.
TEST(cadPlotting, MonochromePaintsTheDrawingBlackButNotItsImages) {
    const QString picture = QDir(testenv::root()).filePath(QStringLiteral("green.png"));
    // One flat colour, so scaling cannot blend it, and one that none of the entities uses.
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    ASSERT_TRUE(green.save(picture));
    cad::Document document;
    auto add = [&](std::unique_ptr<cad::Entity> e) {
        // The bounds are taken before the move, since e is null afterwards and the list owns the
        // entity.
        document.updateBounds(*e);
        cad::EntityList list;
        list.push_back(std::move(e));
        document.insertEntities(std::move(list));
    };
    auto line = [&](double y, int colour) {
        auto l = std::make_unique<cad::LineEntity>();
        l->start = {0, y};
        l->end = {40, y};
        l->color.index = static_cast<int16_t>(colour);
        add(std::move(l));
    };
    line(5, 7);
    line(10, 1);
    auto hatch = std::make_unique<cad::HatchEntity>();
    cad::HatchLoop loop;
    loop.flags = 1;
    cad::HatchEdge edge;
    edge.type = cad::HatchEdge::Polyline;
    // The middle of this square, (5, 20), is sampled below, so the hatch has to be filled there.
    edge.vertices = {{{0, 15}}, {{10, 15}}, {{10, 25}}, {{0, 25}}};
    loop.edges.push_back(edge);
    hatch->loops.push_back(loop);
    hatch->color.index = 5;
    add(std::move(hatch));
    auto image = std::make_unique<cad::ImageEntity>();
    image->path = picture;
    image->position = {20, 15};
    // u and v are the steps of one picture pixel: 4 pixels of 2.5 units make 10, so the image
    // covers x 20 to 30 and y 15 to 25 and its middle is (25, 20).
    image->u = {10.0 / 4, 0};
    image->v = {0, 10.0 / 4};
    image->pixelWidth = image->pixelHeight = 4;
    add(std::move(image));

    for (const bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "monochrome" : "in colour");
        QImage page(100, 80, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        cad::RenderOptions options;
        options.background = Qt::white;
        options.pixelsPerMillimetre = 4;
        // Half a millimetre at 4 pixels each is a stroke 2 pixels wide. The line at y 5 is centred
        // on pixel row 60 and covers rows 59 and 60 in full, so the sample is the pure colour; a
        // thinner stroke could blend with the white and fail the exact comparison.
        options.minimumLineweightMm = 0.5;
        options.monochrome = monochrome;
        // 2 pixels a unit, y up.
        cad::DrawingRenderer renderer(document, painter, QTransform(2, 0, 0, -2, 10, 70), options);
        renderer.drawAll(document.modelSpace());
        // The renderer draws through the painter, so it finishes while the painter is still
        // active, and the page is read after both are done.
        renderer.finish();
        painter.end();
        // The renderer's transform again, by hand: (20, 5) is pixel (50, 60) and (25, 20) is pixel
        // (60, 30). The two have to change together.
        auto at = [&](double x, double y) { return QColor(page.pixel(10 + 2 * x, 70 - 2 * y)); };
        EXPECT_EQ(at(20, 5), QColor(Qt::black));
        EXPECT_EQ(at(20, 10), monochrome ? QColor(Qt::black) : QColor(255, 0, 0));
        EXPECT_EQ(at(5, 20), monochrome ? QColor(Qt::black) : QColor(0, 0, 255));
        EXPECT_EQ(at(25, 20), QColor(0, 200, 0));
    }
}
