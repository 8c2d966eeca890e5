// PDF export checked with poppler's tools: real text (Korean too), no raster images, the page
// size asked for, the author in the information, one page per space, and the drawing filling
// the page within its margins.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/ToolOutput.h"

using namespace fixtures;

namespace {

// viewportStatus: the layout's viewport's DXF 68 (0: switched off).
std::string squarePlan(const char* viewportStatus = "1") {
    // The square from 0 to 100 on both axes encloses the circle and both texts, so it alone sets
    // the model's extents and is what touches the margins once the drawing is fitted.
    Drawing d;
    // The code page has to agree with the CP949 bytes of the Korean text below; a reader that
    // decoded them by another one would lose the word searched for in the PDF.
    d.codePage = "ANSI_949";
    d.entities =
        groups({{0, "LWPOLYLINE"},
                {8, "0"},
                {370, "50"},
                {90, "4"},
                {70, "1"},
                {10, "0"},
                {20, "0"},
                {10, "100"},
                {20, "0"},
                {10, "100"},
                {20, "100"},
                {10, "0"},
                {20, "100"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {10, "50"}, {20, "50"}, {40, "20"}}) +
        groups({{0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "80"}, {40, "5"}, {1, "Ground floor"}}) +
        groups({{0, "TEXT"},
                {8, "0"},
                {10, "10"},
                {20, "10"},
                {40, "5"},
                {1, encoded("평면도", "CP949")}});
    // The viewport is 40 x 20 around (20, 20) on the sheet and shows 40 model units of height
    // around (50, 80). Its shape of 2 to 1 makes that 80 units of width, so it covers x 10 to 90
    // and y 60 to 100 of the model. "Ground floor" at y 80 is inside and the Korean text at y 10
    // is not. A change to any of these numbers has to keep that split.
    d.blocks =
        block("*Paper_Space", 0, 0,
              groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "3"}, {1, "Sheet title"}}) +
                  groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "-5"}, {11, "40"}, {21, "-5"}}) +
                  // A window onto the upper half of the model, where "Ground floor" stands.
                  groups({{0, "VIEWPORT"},
                          {8, "0"},
                          {10, "20"},
                          {20, "20"},
                          {40, "40"},
                          {41, "20"},
                          {68, viewportStatus},
                          {69, "2"},
                          {12, "50"},
                          {22, "80"},
                          {45, "40"}}));
    return d.build();
}

}  // namespace

TEST(cadPdfExport, VectorPagesWithTextSizeAuthorAndLayouts) {
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("plan.dxf"), squarePlan())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // The later count of two pages rests on this: one for the model space and one for the single
    // layout.
    ASSERT_EQ(editor.document().layouts().size(), 1u);
    // The space in the name takes the path through the save command and through each tool's
    // argument list as one piece.
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("plan out.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 3));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();

    // Without a page range pdfinfo gives the size of the first page only, so the size checked here
    // is the model page's.
    const QString info = testenv::toolOutput(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+1024 x 1024 pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+mrcad"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))))
        << info.toStdString();

    // The "-" sends the text to standard output instead of a file beside the PDF. All pages are
    // read together, so this part shows that each text is there but not on which page.
    const QString text =
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Ground floor"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("평면도"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sheet title"))) << text.toStdString();
    // The layout's page shows the model through its viewport, clipped to it.
    const QString sheet =
        testenv::toolOutput(QStringLiteral("pdftotext"),
                            {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                             QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(sheet.contains(QStringLiteral("Sheet title"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Ground floor"))) << sheet.toStdString();
    // The text stands 50 units below the view's lower edge at y 60. It has to be missing from the
    // page's text, not just from its picture.
    EXPECT_FALSE(sheet.contains(QStringLiteral("평면도"))) << "outside the viewport";

    // The listing's two header lines and no image below them.
    const QStringList images =
        testenv::toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
            .split('\n', Qt::SkipEmptyParts);
    // Skipping empty parts drops the piece after the last newline, which would otherwise count as
    // a third line. An image would add a line, and empty output would give 0, so a listing that
    // never came does not pass for a PDF without images.
    EXPECT_EQ(images.size(), 2) << images.join('\n').toStdString();

    // The square drawing reaches all four margins of the first page and goes no further.
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("page"));
    // 36 dpi is half of the 72 points in an inch, so the 1024 pt page becomes 512 pixels wide.
    testenv::toolOutput(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    // pdftoppm appends the page number to the prefix, padded to the digits of the page count: "-1"
    // holds for up to nine pages, and ten would make it "-01".
    QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.width(), 512);
    // The limits start inside out so that the first dark pixel sets all four. On a blank page they
    // stay as they are and each edge comes out as 512, far over the 18 allowed.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Margins of 3% of 1024 pt are 15 pixels at half a pixel per point.
    for (int edge : {left, top, page.width() - 1 - right, page.height() - 1 - bottom}) {
        // 3% of 1024 pt is 30.72 pt, or 15.36 pixels. The 3 pixels or so either way leave room for
        // the stroke's width and its smoothed rim. Too small a value means the drawing runs into
        // the margin, too large a one that it does not fill the page.
        EXPECT_GE(edge, 12);
        EXPECT_LE(edge, 18);
    }
}

TEST(cadPdfExport, AViewportSwitchedOffShowsNothing) {
    cad::CadEditor editor;
    editor.ProcessXML(
        harness::load(writeTemporary(QStringLiteral("plan-off.dxf"), squarePlan("0"))));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("plan-off.pdf"));
    // Mode 2 writes the layout without the model's page. The whole PDF is read below with no page
    // range, so a model page would bring in "Ground floor" by itself and fail the test.
    editor.ProcessXML(harness::savePdf(pdf, 2));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString sheet =
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The title shows that the sheet was written, so the other text is missing because of the
    // viewport and not because the page is empty.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Sheet title"))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("Ground floor"))) << sheet.toStdString();
}

TEST(cadPdfExport, ModeOneIsTheModelSpaceAlone) {
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("plan1.dxf"), squarePlan())));
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("model.pdf"));
    // The drawing has a layout with content, which mode 3 turns into a second page, so a single
    // page here is the mode's doing.
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    EXPECT_TRUE(testenv::toolOutput(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));
}

// A text that fills the page is far beyond what a glyph rasteriser takes, and stays text.
TEST(cadPdfExport, ATextAsLargeAsThePageStaysText) {
    Drawing d;
    // As the only entity, the text is also the drawing's extents, and fitting stretches its width
    // to the 94% of the page between the margins, about 962 of 1024 pt.
    d.entities = groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "5"}, {1, "Site plan"}});
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("title.dxf"), d.build())));
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("title.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // Equality, not a search, so stray or repeated text fails too. simplified() takes off the line
    // ends and the form feed that pdftotext puts after a page.
    EXPECT_EQ(
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified(),
        QStringLiteral("Site plan"));
}

TEST(cadPdfExport, AnUnwritableFolderFailsAndLeavesNothing) {
    cad::CadEditor editor;
    // A folder that does not exist fails for every user, root included, where one closed by
    // permissions would not, as long as the export does not create folders itself.
    const QString pdf = QStringLiteral("/nonexistent-folder/out.pdf");
    editor.ProcessXML(harness::savePdf(pdf));
    EXPECT_TRUE(editor.lastProcessFailed());
    EXPECT_TRUE(editor.lastError().contains(QStringLiteral("out.pdf")))
        << editor.lastError().toStdString();
}

TEST(cadPdfExport, AWipeoutHidesTheLineUnderItOnThePage) {
    Drawing d;
    // The wipeout's corner is (30, 30), its sides are 40 long, and its clip from -0.5 to 0.5 takes
    // in all of it, so it covers 30 to 70 on both axes. The line at y 50 from 0 to 100 is hidden
    // between x 30 and 70. The wipeout comes after the line because it covers what was drawn
    // before it.
    d.entities = groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "50"}, {11, "100"}, {21, "50"}}) +
                 groups({{0, "WIPEOUT"}, {8, "0"},     {100, "AcDbEntity"}, {100, "AcDbWipeout"},
                         {90, "0"},      {10, "30"},   {20, "30"},          {11, "40"},
                         {21, "0"},      {12, "0"},    {22, "40"},          {13, "1"},
                         {23, "1"},      {70, "7"},    {280, "1"},          {71, "1"},
                         {91, "2"},      {14, "-0.5"}, {24, "-0.5"},        {14, "0.5"},
                         {24, "0.5"}});
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("wipeout.dxf"), d.build())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("wipeout.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("wipeout"));
    testenv::toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                     QStringLiteral("36"), pdf, prefix});
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    // The line's row: the one with most ink.
    int lineRow = -1, most = 0;
    for (int y = 0; y < page.height(); ++y) {
        int ink = 0;
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < 128;
        if (ink > most) {
            most = ink;
            lineRow = y;
        }
    }
    ASSERT_GE(lineRow, 0);
    // The outermost dark pixels are the line's two ends, whatever gap lies between them.
    int left = page.width(), right = -1;
    for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, lineRow)) < 128) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GT(right - left, page.width() / 2) << "the line spans the page";
    // The line is 100 units long from x 0, so a share is the model's x over 100. The wipeout
    // covers 0.3 to 0.7, and every share sampled keeps at least 0.1 away from its edges.
    auto at = [&](double share) {
        return qGray(page.pixel(left + static_cast<int>((right - left) * share), lineRow));
    };
    EXPECT_LT(at(0.15), 128) << "the line beside the wipeout";
    EXPECT_LT(at(0.85), 128);
    for (double share : {0.4, 0.5, 0.6})
        EXPECT_GT(at(share), 200) << "the line under the wipeout, at " << share;
}

namespace {

QString ezdxfLayouts() {
    const QString path = QDir(testenv::root()).filePath(QStringLiteral("layouts.dxf"));
    // The script gets the file to write as its only argument. CADEDITOR_TEST_DIR has to be a
    // string literal, since it is joined to the script's name at compile time. If no file is
    // written, the test notices at the latest when it loads the path.
    testenv::toolOutput(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_layouts.py"), path});
    return path;
}

}  // namespace

// The layout's page is its page setup's A4 turned to landscape, its line 100 mm long from the
// printable part's corner, 10 mm in; its empty layouts give no page; the model space keeps the
// page size asked for.
TEST(cadPdfExport, ALayoutPageIsItsPageSetupsPaperAndEmptyLayoutsGiveNone) {
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(ezdxfLayouts()));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // Three layouts but two pages below, one of them the model's: two of the layouts are the empty
    // ones.
    ASSERT_EQ(editor.document().layouts().size(), 3u);
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("layouts.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 3));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // A page range makes pdfinfo print one size line per page, and a last page beyond the end is
    // cut back to the real one.
    const QString info = testenv::toolOutput(
        QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                    QStringLiteral("9"), pdf});
    // The newline in the pattern keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+1 size:\\s+1024 x 1024"))))
        << info.toStdString();
    // A4 in points: 297 / 25.4 x 72 = 841.89 and 210 / 25.4 x 72 = 595.28.
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+841.89 x 595.28"))))
        << info.toStdString();
    const QString sheet =
        testenv::toolOutput(QStringLiteral("pdftotext"),
                            {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                             QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(sheet.contains(QStringLiteral("SHEET TITLE"))) << sheet.toStdString();

    // At 72 dpi a millimetre is 72 / 25.4 pixels: the line runs from 10 to 110 mm, 40 mm above
    // the page's bottom.
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("sheet"));
    testenv::toolOutput(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
         QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf, prefix});
    const QImage page(prefix + QStringLiteral("-2.png"));
    // A picture that failed to load has width 0 and stops here too.
    ASSERT_EQ(page.width(), 842);
    const double mm = 72 / 25.4;
    // Rows count from the top: 40 mm are 113.39 pixels, and 595.28 - 113.39 rounds to row 482. The
    // search takes two rows more on each side for rounding.
    const int row = qRound(595.28 - 40 * mm);
    int first = -1, last = -1;
    for (int y = row - 2; y <= row + 2; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    // The ends are expected at 28.35 and 311.81 pixels, and 1.5 pixels are about half a
    // millimetre. If no ink is found both stay at -1 and fail.
    EXPECT_NEAR(first, 10 * mm, 1.5);
    EXPECT_NEAR(last, 110 * mm, 1.5);
}
