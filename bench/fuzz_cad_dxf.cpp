// Fuzz target for the CAD editor's DXF reading, ASCII and binary: every input is read, and a
// drawing that reads is painted and written back. Built with clang's -fsanitize=fuzzer it is a
// libFuzzer target (fuzz_cad_dxf_libfuzzer); otherwise main() below is a seeded mutation driver:
//     fuzz_cad_dxf [seconds, default 60] [seed] [corpus files...]
// Run either under the sanitizer build; a crash or a sanitizer report is the finding.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "cadeditor/formats/dxf/AsciiGroupSource.h"
#include "cadeditor/view/DrawingRenderer.h"
#include "cadeditor/view/ViewTransform.h"

namespace {

// A process may have just one QGuiApplication. Under libFuzzer there is no main() here to make it,
// so the first input does; in the mutation driver main() has made it already and the call does
// nothing.
void ensureApplication() {
    // Qt keeps a reference to argc and the pointer argv for the application's whole life, so these
    // are static rather than locals that would be gone when the function returns.
    static int argc = 1;
    static char name[] = "fuzz_cad_dxf";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);  // lives as long as the process
    }
}

// Puts a drawing that was read through painting and writing. The model space is drawn three times
// (fitted, close up, as paper), then each layout that has a block; after that the document goes to
// a DXF file and is read back. Both the libFuzzer entry and the driver's loop come here.
void exercise(const cad::Document& document) {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    cad::ViewTransform view;
    view.setViewport(image.size());
    // The extents come from mutated coordinates, so the fit and every matrix derived from it may
    // have to cope with values near 1e308.
    view.fit(document.extents());
    // The painter is declared after the image, so it is destroyed first on any way out; a QPainter
    // must not outlive the device it paints on.
    QPainter painter(&image);
    cad::RenderOptions options;
    // The options hold a pointer to the same image the painter draws on, so the image has to
    // outlive every renderer given them.
    options.target = &image;
    cad::DrawingRenderer renderer(document, painter, view.matrix(), options);
    renderer.drawAll(document.modelSpace());
    renderer.finish();
    {
        // Closer in, where line types show their dashes and texts, weights their widths; and
        // as paper: plotted layers only, in black.
        cad::ViewTransform closer = view;
        // The scale is changed on a copy, so the fitted view stays as it was for the layouts
        // below. If the fit gave 2 pixels per unit, this gives 24, and the 160-pixel width covers
        // about 6.7 units instead of 80.
        closer.setScale(view.scale() * 12);
        // This copy is taken while viewports is not yet set, and it carries the target image
        // along.
        cad::RenderOptions near = options;
        near.lineweights = true;
        cad::DrawingRenderer zoomed(document, painter, closer.matrix(), near);
        zoomed.drawAll(document.modelSpace());
        zoomed.finish();
        // These options start from the defaults and not from the ones above, so no target image is
        // set in them.
        cad::RenderOptions paper;
        paper.background = Qt::white;
        // At 2 pixels per millimetre a 0.50 mm line comes to 1 pixel, and the 0.13 mm minimum
        // below to 0.26 of a pixel, so this pass works with widths under a pixel.
        paper.pixelsPerMillimetre = 2;
        paper.minimumLineweightMm = 0.13;
        paper.plotting = paper.monochrome = true;
        cad::DrawingRenderer sheet(document, painter, closer.matrix(), paper);
        sheet.drawAll(document.modelSpace());
        sheet.finish();
    }
    // Set only after the model space passes, so the viewport option is on for the layouts alone.
    options.viewports = true;  // layouts show the model through their viewports
    // A negative block index marks a layout without a block; it must be skipped, since the index
    // is handed to document.block().
    for (const cad::Layout& layout : document.layouts())
        if (layout.block >= 0) {
            cad::DrawingRenderer sheet(document, painter, view.matrix(), options);
            // Layouts are drawn with the view fitted to the document's extents, not to their own
            // sheet, so parts of a sheet can fall outside the image.
            sheet.drawAll(document.block(layout.block).entities);
        }
    painter.end();
    // One path for the whole process, built on the first call and overwritten by every later
    // drawing. The process id in the name keeps fuzzers running side by side from writing over
    // each other's file.
    static const QString out =
        QDir::tempPath() +
        QStringLiteral("/fuzz_cad_dxf_%1.dxf").arg(QCoreApplication::applicationPid());
    QString error;
    // A drawing the writer refuses is no finding and is passed over. Once writeFile reports
    // success, though, the reader has to accept the result.
    if (cad::DxfWriter::writeFile(document, out, &error)) {
        auto again = cad::DxfReader::readFile(out, &error);
        if (!again) {
            std::fprintf(stderr, "a drawing we wrote does not read back: %s\n",
                         error.toUtf8().constData());
            // Aborting turns the failed round trip into a crash, which libFuzzer reports together
            // with the input, and which ends the driver with that input still in the kept file.
            std::abort();
        }
    }
}

}  // namespace

// The driver's main() does not go through this entry; it has its own loop with the same steps, so
// a change to what is checked here has to be made there as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureApplication();
    QString error;
    // ASCII and binary inputs come in under the same file name, so only the bytes tell the reader
    // which form it has.
    auto document = cad::DxfReader::readBytes(
        std::string(reinterpret_cast<const char*>(data), size), QStringLiteral("fuzz.dxf"), &error);
    if (document)
        exercise(*document);
    else if (error.isEmpty())
        std::abort();  // a failure must say why
    return 0;
}

#ifndef CAD_FUZZ_LIBFUZZER

namespace {

// A drawing with every kind of entity, tables, blocks, a layout and an image definition.
const char kSeed[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_949\n  "
    "0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n  0\nLTYPE\n  2\nDASHED\n 70\n0\n  3\n__ "
    "_\n 72\n65\n 73\n2\n 40\n1\n"
    " 49\n0.5\n 49\n-0.5\n  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 70\n0\n "
    "62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nA\n 70\n1\n 62\n-3\n  6\nDASHED\n  0\nENDTAB\n  0\nTABLE\n  "
    "2\nBLOCK_RECORD\n  0\nBLOCK_RECORD\n  5\n1F\n"
    "  2\n*Paper_Space\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nIN\n 70\n0\n 10\n0\n 20\n0\n  0\nCIRCLE\n "
    " 8\n0\n 10\n0\n 20\n0\n 40\n1\n"
    "  0\nENDBLK\n  0\nBLOCK\n  8\n0\n  2\nOUT\n 70\n0\n 10\n1\n 20\n1\n  0\nINSERT\n  8\n0\n  "
    "2\nIN\n 10\n2\n 20\n2\n 41\n2\n 42\n2\n"
    " 50\n45\n 70\n3\n 71\n2\n 44\n3\n 45\n3\n  0\nENDBLK\n  0\nBLOCK\n  8\n0\n  2\n*Paper_Space\n "
    "70\n0\n 10\n0\n 20\n0\n"
    "  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n2\n  1\nsheet\n  0\nENDBLK\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\nA\n 62\n1\n370\n50\n 10\n0\n 20\n0\n 11\n10\n 21\n10\n"
    "  0\nARC\n  8\n0\n 10\n5\n 20\n5\n 40\n3\n 50\n10\n 51\n200\n230\n-1\n"
    "  0\nELLIPSE\n  8\n0\n 10\n0\n 20\n0\n 11\n4\n 21\n1\n 40\n0.5\n 41\n0.2\n 42\n5.0\n"
    "  0\nLWPOLYLINE\n  8\n0\n 90\n3\n 70\n1\n 43\n0.2\n 10\n0\n 20\n0\n 42\n0.5\n 10\n5\n 20\n0\n "
    "40\n1\n 41\n0\n 10\n5\n 20\n5\n"
    "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n1\n  0\nVERTEX\n  8\n0\n 10\n1\n 20\n1\n 42\n1\n  "
    "0\nVERTEX\n  8\n0\n 10\n4\n 20\n1\n"
    "  0\nSEQEND\n  8\n0\n"
    "  0\nSPLINE\n  8\n0\n 70\n8\n 71\n3\n 72\n8\n 73\n4\n 40\n0\n 40\n0\n 40\n0\n 40\n0\n 40\n1\n "
    "40\n1\n 40\n1\n 40\n1\n"
    " 10\n0\n 20\n0\n 10\n1\n 20\n3\n 10\n3\n 20\n-1\n 10\n4\n 20\n2\n"
    "  0\nSPLINE\n  8\n0\n 70\n8\n 71\n3\n 74\n3\n 11\n0\n 21\n0\n 11\n2\n 21\n2\n 11\n4\n 21\n0\n"
    "  0\nTEXT\n  8\n0\n 10\n1\n 20\n1\n 40\n1\n  1\n%%c20 \\U+D55C\n 50\n30\n 72\n4\n 11\n1\n "
    "21\n1\n"
    "  0\nMTEXT\n  8\n0\n 10\n0\n 20\n9\n 40\n1\n 41\n8\n 71\n5\n  3\n{\\fArial;long} \n  "
    "1\nline\\Pnext \\S1^2;\n"
    "  0\nHATCH\n  8\n0\n 10\n0\n 20\n0\n  2\nANSI31\n 70\n0\n 91\n2\n 92\n1\n 93\n4\n 72\n1\n "
    "10\n0\n 20\n0\n 11\n4\n 21\n0\n"
    " 72\n2\n 10\n4\n 20\n2\n 40\n2\n 50\n270\n 51\n90\n 73\n1\n 72\n3\n 10\n2\n 20\n4\n 11\n2\n "
    "21\n0\n 40\n0.5\n 50\n0\n 51\n180\n"
    " 73\n1\n 72\n4\n 94\n3\n 95\n8\n 96\n4\n 40\n0\n 40\n0\n 40\n0\n 40\n0\n 40\n1\n 40\n1\n "
    "40\n1\n 40\n1\n 10\n0\n 20\n4\n"
    " 10\n0\n 20\n3\n 10\n0\n 20\n1\n 10\n0\n 20\n0\n 97\n0\n 92\n2\n 72\n1\n 73\n1\n 93\n3\n "
    "10\n1\n 20\n1\n 42\n0.3\n 10\n2\n"
    " 20\n1\n 10\n2\n 20\n2\n 97\n0\n 75\n1\n 76\n1\n 52\n0\n 41\n1\n 78\n1\n 53\n45\n 43\n0\n "
    "44\n0\n 45\n0\n 46\n1\n 79\n0\n"
    " 98\n1\n 10\n1\n 20\n1\n"
    "  0\nSOLID\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n 13\n1\n 23\n1\n"
    "  0\nINSERT\n  8\n0\n  2\nOUT\n 10\n20\n 20\n20\n 41\n-1\n 50\n10\n"
    "  0\nDIMENSION\n  8\n0\n  2\nIN\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n 70\n32\n 13\n0\n 23\n0\n "
    "14\n3\n 24\n0\n"
    "  0\nIMAGE\n  5\nAA\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n 13\n8\n "
    "23\n8\n340\nBB\n"
    "  0\nPOINT\n  8\n0\n 67\n1\n 10\n3\n 20\n3\n"
    "  0\nVIEWPORT\n  8\n0\n 67\n1\n 10\n5\n 20\n5\n 40\n8\n 41\n6\n 68\n1\n 69\n2\n 12\n4\n "
    "22\n4\n 45\n9\n"
    "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nIMAGEDEF\n  5\nBB\n  1\nmissing.png\n"
    "  0\nLAYOUT\n  5\nCC\n100\nAcDbLayout\n  1\nSheet 1\n 71\n1\n330\n1F\n  0\nENDSEC\n  0\nEOF\n";

// The kinds beyond the first seed's: leaders, multilines, endless lines, faces, wipeouts,
// tables, tolerances, attributes, XDATA, application groups and an embedded object.
const char kMoreKinds[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$PSVPSCALE\n 40\n8.44e162\n"
    "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n20\n  8\n0\n  2\nT\n 70\n1\n"
    " 10\n0\n 20\n0\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n  0\nENDBLK\n"
    "  0\nBLOCK\n  8\n0\n  2\nATT\n 70\n2\n 10\n0\n 20\n0\n  0\nATTDEF\n  8\n0\n 10\n0\n"
    " 20\n0\n 40\n1\n  1\nx\n100\nAcDbAttributeDefinition\n  3\nwhat\n  2\nTAG\n 70\n0\n"
    "  0\nENDBLK\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
    "  0\nINSERT\n  5\n30\n  8\n0\n 66\n1\n  2\nATT\n 10\n1\n 20\n1\n  0\nATTRIB\n  8\n0\n"
    " 10\n1\n 20\n1\n 40\n1\n  1\nvalue\n  2\nTAG\n 70\n0\n  0\nSEQEND\n  8\n0\n"
    "  0\nLEADER\n  5\n31\n102\n{ACAD_REACTORS\n330\n30\n102\n}\n  8\n0\n100\nAcDbEntity\n"
    "100\nAcDbLeader\n  3\nStandard\n 71\n1\n 72\n0\n 76\n3\n 10\n0\n 20\n0\n 30\n0\n"
    " 10\n5\n 20\n5\n 30\n1\n 10\n8\n 20\n5\n 30\n0\n1001\nACAD\n1000\nDSTYLE\n"
    "1002\n{\n1070\n41\n1040\n2.5\n1002\n}\n"
    "  0\nMLINE\n  8\n0\n100\nAcDbMline\n  2\nSTANDARD\n 40\n1\n 70\n0\n 71\n1\n 72\n2\n"
    " 73\n2\n 10\n0\n 20\n0\n 11\n0\n 21\n0\n 12\n1\n 22\n0\n 13\n0\n 23\n1\n 74\n2\n"
    " 41\n0.5\n 41\n0\n 75\n0\n 74\n2\n 41\n-0.5\n 41\n0\n 75\n0\n 11\n9\n 21\n0\n"
    " 12\n1\n 22\n0\n 13\n0\n 23\n1\n 74\n1\n 41\n0.5\n 75\n0\n"
    "  0\nXLINE\n  8\n0\n 10\n1\n 20\n1\n 11\n0.6\n 21\n0.8\n  0\nRAY\n  8\n0\n 10\n1\n"
    " 20\n1\n 11\n1\n 21\n0\n  0\n3DFACE\n  8\n0\n 10\n0\n 20\n0\n 30\n1\n 11\n1\n"
    " 21\n0\n 12\n1\n 22\n1\n 13\n0\n 23\n1\n 70\n5\n"
    "  0\nWIPEOUT\n  8\n0\n100\nAcDbWipeout\n 10\n0\n 20\n0\n 11\n4\n 21\n0\n 12\n0\n"
    " 22\n4\n 13\n1\n 23\n1\n 71\n2\n 91\n4\n 14\n-0.5\n 24\n-0.5\n 14\n0.5\n 24\n-0.5\n"
    " 14\n0.5\n 24\n0.5\n 14\n-0.5\n 24\n-0.5\n"
    "  0\nACAD_TABLE\n  8\n0\n100\nAcDbEntity\n100\nAcDbBlockReference\n  2\nT\n 10\n0\n 20\n0\n"
    "100\nAcDbTable\n 11\n1\n 21\n0\n 91\n1\n 92\n2\n141\n2\n142\n3\n142\n3\n171\n1\n"
    "  1\ncell\n171\n1\n  1\ncell 2\n"
    "  0\nTOLERANCE\n  8\n0\n  3\nStandard\n 10\n2\n 20\n2\n  1\n{\\Fgdt;j}%%v0.1^J2\n"
    "  0\nMTEXT\n  8\n0\n100\nAcDbMText\n 10\n1\n 20\n2\n 40\n1\n  1\ncolumns\n101\n"
    "Embedded Object\n 70\n1\n 10\n1\n 20\n0\n 11\n1\n 21\n2\n 40\n10\n"
    "  0\nMULTILEADER\n  8\n0\n100\nAcDbMLeader\n300\nCONTEXT_DATA{\n 40\n1\n140\n1\n"
    "290\n1\n304\nnote\n 12\n5\n 22\n5\n302\nLEADER{\n 10\n4\n 20\n5\n304\nLEADER_LINE{\n"
    " 10\n0\n 20\n0\n305\n}\n303\n}\n301\n}\n  0\nOLE2FRAME\n  8\n0\n100\nAcDbOle2Frame\n"
    "310\n00FF\n  0\nENDSEC\n  0\nEOF\n";

// Line types with texts and shapes, weights, a layer that does not plot, and hatches with
// dashed pattern lines, islands and a gradient.
const char kStrokes[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1018\n  9\n$LTSCALE\n 40\n0.5\n"
    "  9\n$PSLTSCALE\n 70\n1\n  9\n$LWDISPLAY\n290\n1\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n  0\nLTYPE\n  2\nDASHED\n 70\n0\n"
    " 72\n65\n 73\n2\n 40\n0.75\n 49\n0.5\n 49\n-0.25\n  0\nLTYPE\n  2\nGAS\n 70\n0\n"
    " 72\n65\n 73\n4\n 40\n2\n 49\n0.5\n 74\n0\n 49\n-0.2\n 74\n2\n 75\n0\n340\n11\n"
    " 46\n0.1\n 50\n0\n 44\n-0.1\n 45\n-0.05\n  9\nGAS\n 49\n-0.25\n 74\n4\n 75\n132\n"
    " 46\n0.1\n 50\n45\n 49\n0\n 74\n0\n  0\nENDTAB\n  0\nTABLE\n  2\nSTYLE\n  0\nSTYLE\n"
    "  5\n11\n  2\nLABELS\n 70\n0\n 40\n0\n 41\n1\n  3\ntxt\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nGAS\n"
    "  0\nLAYER\n  2\nNOPLOT\n 70\n0\n 62\n3\n  6\nDASHED\n290\n0\n370\n50\n"
    "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\n0\n 48\n2\n 10\n0\n 20\n0\n 11\n10\n 21\n3\n"
    "  0\nLINE\n  8\nNOPLOT\n 10\n0\n 20\n1\n 11\n10\n 21\n1\n"
    "  0\nCIRCLE\n  8\n0\n  6\nDASHED\n370\n211\n 10\n5\n 20\n5\n 40\n3\n"
    "  0\nXLINE\n  8\n0\n  6\nDASHED\n 10\n1\n 20\n1\n 11\n0.6\n 21\n0.8\n"
    "  0\nLWPOLYLINE\n  8\n0\n 90\n3\n 70\n129\n 10\n0\n 20\n0\n 40\n0.2\n 41\n1\n"
    " 42\n0.4\n 10\n5\n 20\n0\n 10\n5\n 20\n5\n"
    "  0\nHATCH\n  8\n0\n 10\n0\n 20\n0\n  2\nOWN\n 70\n0\n 91\n2\n 92\n2\n 72\n0\n"
    " 73\n1\n 93\n4\n 10\n0\n 20\n0\n 10\n8\n 20\n0\n 10\n8\n 20\n8\n 10\n0\n 20\n8\n"
    " 97\n0\n 92\n2\n 72\n0\n 73\n1\n 93\n3\n 10\n2\n 20\n2\n 10\n6\n 20\n2\n 10\n4\n"
    " 20\n6\n 97\n0\n 75\n1\n 76\n2\n 52\n0\n 41\n1\n 77\n0\n 78\n1\n 53\n160\n"
    " 43\n40\n 44\n30\n 45\n0.2\n 46\n2\n 79\n3\n 49\n1\n 49\n-0.5\n 49\n0\n 98\n0\n"
    "  0\nHATCH\n  8\n0\n 10\n0\n 20\n0\n  2\nSOLID\n 70\n1\n 91\n1\n 92\n2\n 72\n0\n"
    " 73\n1\n 93\n3\n 10\n0\n 20\n9\n 10\n6\n 20\n9\n 10\n3\n 20\n12\n 97\n0\n"
    " 75\n0\n 76\n1\n 98\n0\n450\n1\n451\n0\n452\n1\n453\n1\n463\n0\n 63\n5\n"
    "421\n255\n460\n0.5\n461\n1\n462\n0.3\n470\nSPHERICAL\n"
    "  0\nENDSEC\n  0\nEOF\n";

// The same drawing as binary DXF: two-byte codes, values in their codes' types.
std::string toBinary(const std::string& ascii) {
    // The length is given because the signature ends in a zero byte: 18 letters and spaces, then
    // CR, LF, 0x1A and 0 make 22. Without it the string would stop at the zero and be one byte
    // short.
    std::string out("AutoCAD Binary DXF\r\n\x1a\0", 22);
    // The text is split by the reader's own ASCII source, which works on the caller's bytes, so
    // the string has to stay alive and unchanged through the loop.
    cad::dxf::AsciiGroupSource source(ascii.data(), ascii.size());
    cad::dxf::Group g;
    // Copies a value's bytes as they lie in memory. That matches binary DXF, which stores the low
    // byte first, on a little-endian machine.
    auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    while (source.next(g)) {
        // Code 370, for example, is 0x0172 and is written as the bytes 72 01.
        const uint16_t code = static_cast<uint16_t>(g.code);
        put(&code, 2);
        // Binary DXF does not store a value's type or width; both follow from the code. The widths
        // written here must agree with valueTypeOf, or a reader would lose its place from that
        // group on.
        switch (cad::dxf::valueTypeOf(g.code)) {
            case cad::dxf::ValueType::Real:
                put(&g.real, 8);
                break;
            // A layer colour of -3 under code 62, as in the first seed, becomes FD FF.
            case cad::dxf::ValueType::Int16: {
                const int16_t v = static_cast<int16_t>(g.integer);
                put(&v, 2);
                break;
            }
            case cad::dxf::ValueType::Int32: {
                const int32_t v = static_cast<int32_t>(g.integer);
                put(&v, 4);
                break;
            }
            case cad::dxf::ValueType::Int64:
                put(&g.integer, 8);
                break;
            case cad::dxf::ValueType::Bool: {
                const uint8_t v = static_cast<uint8_t>(g.integer);
                put(&v, 1);
                break;
            }
            // Hex digits become a count byte and then the raw bytes: "00FF" gives 02 00 FF. The
            // count has one byte, so a group can carry at most 255 bytes, or 510 digits. The text
            // must be valid hex, as std::stoi throws otherwise; the function is called on the
            // built-in seeds only, before any mutation.
            case cad::dxf::ValueType::Binary: {
                const std::string_view hex = g.text;
                out.push_back(static_cast<char>(hex.size() / 2));
                // An odd last digit is left out here, and the halved size above does not count it
                // either, so count and bytes agree: "ABC" gives 01 AB.
                for (size_t i = 0; i + 1 < hex.size(); i += 2)
                    out.push_back(
                        static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
                break;
            }
            // Handles are stored as text, like strings. The closing zero is the only thing that
            // marks the end.
            case cad::dxf::ValueType::String:
            case cad::dxf::ValueType::Handle:
                out.append(g.text);
                out.push_back('\0');
                break;
        }
    }
    return out;
}

// Makes a damaged copy of one corpus entry. Every choice is drawn from the one generator, so the
// same seed and corpus give the same edits. The edits add up, each working on the result of the
// one before, and treat ASCII and binary inputs alike as plain bytes.
std::string mutate(const std::string& in, std::mt19937& random) {
    std::string s = in;
    const int edits = 1 + static_cast<int>(random() % 6);
    // Numbers at or beyond the limits of double and int (1e400 overflows a double), plus words and
    // codes that open or close structures, so that nesting and counts stop matching.
    static const char* const values[] = {"-1",
                                         "0",
                                         "1e308",
                                         "-1e308",
                                         "1.797693134862314E+308",
                                         "1e400",
                                         "nan",
                                         "2147483647",
                                         "99999999",
                                         "0.000001",
                                         "EOF",
                                         "SECTION",
                                         "ENDSEC",
                                         "BLOCK",
                                         "ENDBLK",
                                         "HATCH",
                                         "SPLINE",
                                         "INSERT",
                                         "SEQEND",
                                         "VERTEX",
                                         "ATTRIB",
                                         "101",
                                         "102",
                                         "{ACAD_X",
                                         "}",
                                         "1001",
                                         "LEADER{",
                                         ""};
    // The check for an empty string guards the remainder below: a cut at position 0 leaves
    // nothing, and a remainder by zero would be undefined.
    for (int k = 0; k < edits && !s.empty(); ++k) {
        const size_t at = random() % s.size();
        switch (random() % 7) {
            case 0:  // flip a byte
                s[at] = static_cast<char>(random() % 256);
                break;
            case 1:  // cut the rest
                s.resize(at);
                break;
            // The length is clamped to what is left, so a stretch of up to 63 bytes near the end
            // stops at the end.
            case 2: {  // drop a stretch
                const size_t length = std::min<size_t>(s.size() - at, random() % 64);
                s.erase(at, length);
                break;
            }
            // substr makes a copy first, so inserting into the same string is sound. This is the
            // edit that can add most, up to 199 bytes, so six edits lengthen an input by at most
            // 1194.
            case 3: {  // repeat a stretch
                const size_t length = std::min<size_t>(s.size() - at, random() % 200);
                s.insert(at, s.substr(at, length));
                break;
            }
            case 4: {  // replace a line with a value of interest
                const size_t start = s.rfind('\n', at);
                const size_t end = s.find('\n', at);
                const size_t from = start == std::string::npos ? 0 : start + 1;
                s.replace(from, (end == std::string::npos ? s.size() : end) - from,
                          values[random() % std::size(values)]);
                break;
            }
            case 5:  // a digit changed
                // Nothing happens unless the position holds a digit. The line structure stays
                // whole, so a code can turn into another, such as 10 into 40, with its value still
                // in place. The cast is needed because isdigit is undefined for negative values,
                // which bytes above 127 give where char is signed.
                if (std::isdigit(static_cast<unsigned char>(s[at])))
                    s[at] = static_cast<char>('0' + random() % 10);
                break;
            default: {  // splice in a stretch from elsewhere
                const size_t other = random() % s.size();
                const size_t length = std::min<size_t>(s.size() - other, random() % 120);
                s.insert(at, s.substr(other, length));
                break;
            }
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen while the application is constructed, so this has to come first for
    // the run to need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes the options it knows out of argc and argv, so our own arguments are read only after
    // this line.
    QGuiApplication application(argc, argv);
    // Text that is not a number gives 0, and the loop then ends before its first input.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    // The first two seeds go in twice, as ASCII and as binary; the third as ASCII only.
    std::vector<std::string> corpus{kSeed, kMoreKinds, kStrokes, toBinary(kSeed),
                                    toBinary(kMoreKinds)};
    // Files start at the third argument, so seconds and seed must be given before them. One that
    // cannot be opened is skipped without a word; the built-in seeds keep the corpus from being
    // empty, which the remainder by its size relies on.
    for (int i = 3; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (file.open(QIODevice::ReadOnly))
            corpus.push_back(file.readAll().toStdString());
    }
    // Each input is kept in this file while it runs, so the one that crashes can be replayed.
    const QByteArray last = qgetenv("FUZZ_CAD_LAST_INPUT");
    std::mt19937 random(seed);
    const auto start = std::chrono::steady_clock::now();
    long runs = 0, read = 0;
    // The time is looked at between inputs only, so the last one runs to its end even past the
    // limit.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           seconds) {
        const std::string input = mutate(corpus[random() % corpus.size()], random);
        if (!last.isEmpty()) {
            // The file object lives only inside this block, so it is flushed and closed before the
            // input is read; bytes still buffered at a crash would be lost. Opening for writing
            // also empties the file, so a shorter input leaves no tail of a longer one.
            QFile keep(QString::fromLocal8Bit(last));
            if (keep.open(QIODevice::WriteOnly))
                keep.write(input.data(), static_cast<qint64>(input.size()));
        }
        QString error;
        ensureApplication();
        if (auto document = cad::DxfReader::readBytes(input, QStringLiteral("fuzz.dxf"), &error)) {
            exercise(*document);
            ++read;
            // About one readable input in 16 joins until the corpus holds 256. From the five
            // built-in seeds that takes 251 additions, or some 4000 readable inputs. Since this
            // depends on what the reader accepts, a changed reader can turn the same seed into a
            // different run.
            if (corpus.size() < 256 && random() % 16 == 0)
                corpus.push_back(input);  // readable variants breed further ones
        } else if (error.isEmpty()) {
            // Here a silent failure ends the run with exit code 1, where the libFuzzer entry
            // aborts.
            std::fprintf(stderr, "a failure without a message\n");
            return 1;
        }
        ++runs;
    }
    // The seconds printed are the limit asked for, not the time measured. The line is reached only
    // if no input ended the process, and the read count shows how many got past the reader to be
    // painted and written.
    std::printf("fuzz_cad_dxf: %ld inputs in %.0f s (seed %u), %ld read, no crash\n", runs, seconds,
                seed, read);
    // Puts the summary out before the application object is destroyed on return.
    std::fflush(stdout);
    return 0;
}

#endif
