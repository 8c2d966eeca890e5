// Texts of a drawing ezdxf made, as the member sees them: the drawing's extents reach exactly as
// far as the glyphs of its right-aligned, centred and attached texts; on screen each text's ink
// stands where its alignment puts it and paragraphs stand one below the other; in the PDF every
// text is whole (poppler reads it and its ink stays on the page), a %%c dimension reads Ø1000,
// and the twenty thousand labels of a hundred thousand entities are all text.

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include "cadeditor/document/TextFonts.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/ToolOutput.h"

namespace {

QString made(const QString& name, const QStringList& extra = {}) {
    const QString path = QDir(testenv::root()).filePath(name);
    testenv::toolOutput(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_texts.py"), path} + extra);
    return path;
}

// A text's advance and the box of its outlines in the style's font, baseline start at the
// origin, y up, for a cap height of h: computed from the font alone.
struct Glyphs {
    double advance;
    cad::Box ink;
};

Glyphs glyphs(const cad::Document& document, const QString& text, double h) {
    QFont font = cad::styleFont(document, QStringLiteral("Standard"));
    font.setPixelSize(1000);
    const double k = h / cad::capHeightRatio(font) / 1000;
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF r = path.boundingRect();
    return {QFontMetricsF(font).horizontalAdvance(text) * k,
            {r.left() * k, -r.bottom() * k, r.right() * k, -r.top() * k}};
}

class cadEzdxfTexts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        editor = new cad::CadEditor;
        editor->resize(800, 600);
        editor->ProcessXML(harness::load(made(QStringLiteral("texts.dxf"))));
        ASSERT_FALSE(editor->lastProcessFailed()) << editor->lastError().toStdString();
    }
    static void TearDownTestSuite() {
        delete editor;
        editor = nullptr;
    }

    // The frame at extents, and the view's transform it was painted with.
    static QImage frame() {
        cad::CadView& view = editor->view();
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        view.viewTransform().setViewport(image.size());
        view.viewTransform().fit(editor->document().extents(), 20.0);
        view.renderFrame(image);
        return image;
    }
    static QPointF screen(cad::Point2 p) { return editor->view().viewTransform().toScreen(p); }

    // The ink (dark on white, light on black) within a box of the screen.
    static QRect inkIn(const QImage& image, const QRect& area) {
        QRect ink;
        const QRect clipped = area.intersected(image.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                if (qGray(image.pixel(x, y)) > 100)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }

    static cad::CadEditor* editor;
};

cad::CadEditor* cadEzdxfTexts::editor = nullptr;

}  // namespace

TEST_F(cadEzdxfTexts, TheExtentsAreTheGlyphsOfTheOutermostTexts) {
    const cad::Document& document = editor->document();
    const Glyphs right = glyphs(document, QStringLiteral("RIGHTMOST TEXT WWW"), 5);
    const Glyphs centred = glyphs(document, QStringLiteral("CENTRED"), 5);
    const Glyphs first = glyphs(document, QStringLiteral("Bottom right"), 4);
    const Glyphs second = glyphs(document, QStringLiteral("attached"), 4);
    const cad::Box extents = document.extents();
    // Right-aligned at x 100 (the TEXT and the MTEXT's lines), centred on x 0 at y 20, the
    // line at y -70 the lowest.
    EXPECT_NEAR(extents.maxX,
                100 + std::max({right.ink.maxX - right.advance, first.ink.maxX - first.advance,
                                second.ink.maxX - second.advance}),
                0.02);
    EXPECT_NEAR(extents.minX, -centred.advance / 2 + centred.ink.minX, 0.02);
    EXPECT_NEAR(extents.maxY, 20 + centred.ink.maxY, 0.02);
    EXPECT_NEAR(extents.minY, -70, 1e-6);
}

TEST_F(cadEzdxfTexts, EachTextsInkStandsWhereItsAlignmentPutsIt) {
    const QImage image = frame();
    const double scale = editor->view().viewTransform().scale();
    const cad::Document& document = editor->document();
    // The right-aligned text: its ink ends at x 100, less its last glyph's side bearing.
    const Glyphs right = glyphs(document, QStringLiteral("RIGHTMOST TEXT WWW"), 5);
    const QPointF rightBaseline = screen({100, 0});
    const QRect rightInk = inkIn(image, QRect(QPoint(0, int(rightBaseline.y() - 6 * scale)),
                                              QPoint(799, int(rightBaseline.y() + scale))));
    EXPECT_NEAR(rightInk.right() + 0.5, screen({100 - right.advance + right.ink.maxX, 0}).x(), 1.5);
    EXPECT_NEAR(rightInk.left() + 0.5, screen({100 - right.advance + right.ink.minX, 0}).x(), 1.5);
    // The centred one: as much ink either side of x 0, give or take the glyphs' bearings.
    const Glyphs centred = glyphs(document, QStringLiteral("CENTRED"), 5);
    const QPointF centre = screen({0, 20});
    const QRect centredInk = inkIn(
        image, QRect(QPoint(0, int(centre.y() - 6 * scale)), QPoint(799, int(centre.y() + scale))));
    EXPECT_NEAR(centredInk.left() + 0.5, screen({-centred.advance / 2 + centred.ink.minX, 0}).x(),
                1.5);
    EXPECT_NEAR(centredInk.right() + 0.5, screen({-centred.advance / 2 + centred.ink.maxX, 0}).x(),
                1.5);
    // The MTEXT attached by its bottom right: its lines end at x 100, the last one's
    // baseline a descent above y -30.
    const QPointF corner = screen({100, -30});
    const QRect attached =
        inkIn(image, QRect(QPoint(int(corner.x() - 40 * scale), int(corner.y() - 12 * scale)),
                           QPoint(int(corner.x() + 2 * scale), int(corner.y() + 2 * scale))));
    EXPECT_NEAR(attached.right(), corner.x(), 0.1 * 4 * scale + 1);
    EXPECT_LT(attached.bottom(), corner.y());
    EXPECT_GT(attached.bottom(), corner.y() - 0.4 * 4 * scale - 1);
}

TEST_F(cadEzdxfTexts, ParagraphsStandOneBelowTheOther) {
    const QImage image = frame();
    const double scale = editor->view().viewTransform().scale();
    // Rows of ink under the MTEXT of three paragraphs (3 high, hanging from (0, -40)).
    const QPointF top = screen({0, -40});
    std::vector<int> bandTops;
    bool inBand = false;
    for (int y = int(top.y()) - 2; y < int(top.y() + 14 * scale); ++y) {
        bool ink = false;
        for (int x = int(top.x()); x < int(top.x() + 30 * scale) && !ink; ++x)
            ink = qGray(image.pixel(x, y)) > 100;
        if (ink && !inBand)
            bandTops.push_back(y);
        inBand = ink;
    }
    ASSERT_EQ(bandTops.size(), 3u) << "three lines of ink with room between them";
    EXPECT_NEAR(bandTops[1] - bandTops[0], 3 * 5.0 / 3 * scale, 1.5);
    EXPECT_NEAR(bandTops[2] - bandTops[1], 3 * 5.0 / 3 * scale, 1.5);
    EXPECT_NEAR(bandTops[0], top.y(), 1.5) << "the first hangs from the insertion point";
}

TEST_F(cadEzdxfTexts, EveryTextIsWholeInThePdfAlsoAtTheEdges) {
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("texts.pdf"));
    editor->ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor->lastProcessFailed()) << editor->lastError().toStdString();
    const QStringList lines =
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
            .split('\n', Qt::SkipEmptyParts);
    for (const char* text : {"RIGHTMOST TEXT WWW", "CENTRED", "Bottom right", "attached",
                             "First paragraph", "Second paragraph", "Third paragraph"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(text)))
            << text << " in " << lines.join('|').toStdString();
    // Its ink reaches the margins left and right (3 % of 1024 points) and stays within them.
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("texts"));
    testenv::toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                     QStringLiteral("72"), pdf, prefix});
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_EQ(page.width(), 1024);
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    const double margin = 1024 * 0.03;
    EXPECT_NEAR(ink.left(), margin, 2);
    EXPECT_NEAR(page.width() - 1 - ink.right(), margin, 2);
}

TEST(cadPdfTexts, ADiameterDimensionReadsItsSymbol) {
    cad::CadEditor editor;
    editor.ProcessXML(
        harness::load(made(QStringLiteral("dimension.dxf"), {QStringLiteral("dimension")})));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("dimension.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString text =
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Ø1000"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%%"))) << text.toStdString();
}

// The labels of a drawing of a hundred thousand entities, fitted onto a page of 1024 points as
// the conversion writes it, are 0.6 points tall. pdftotext keeps at most 50 000 characters
// whose advance is smaller than 3 units of its resolution on a page and drops the rest, which
// at its 72 units an inch are about the first 9 000 labels whatever writes the PDF; read at
// 720 an inch, where none of them is that small, it finds every one.
TEST(cadPdfTexts, TwentyThousandLabelsOfAHundredThousandEntitiesAreAllText) {
    std::string entities;
    entities.reserve(8 << 20);
    int labels = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string x = std::to_string((i % 320) * 10), y = std::to_string((i / 320) * 10);
        if (i % 5 == 0)
            entities += fixtures::groups({{0, "TEXT"},
                                          {8, "0"},
                                          {10, x},
                                          {20, y},
                                          {40, "2"},
                                          {1, "L" + std::to_string(labels++)}});
        else
            entities +=
                fixtures::line(std::stod(x), std::stod(y), std::stod(x) + 5, std::stod(y) + 5);
    }
    ASSERT_EQ(labels, 20000);
    fixtures::Drawing d;
    d.entities = entities;
    cad::CadEditor editor;
    editor.ProcessXML(
        harness::load(fixtures::writeTemporary(QStringLiteral("labels.dxf"), d.build())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("labels.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // In the content's order (-raw): laying out 20 000 scattered words takes pdftotext long.
    const QStringList words =
        testenv::toolOutput(QStringLiteral("pdftotext"),
                            {QStringLiteral("-r"), QStringLiteral("720"), QStringLiteral("-raw"),
                             pdf, QStringLiteral("-")})
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QSet<QString> found(words.begin(), words.end());
    int missing = 0;
    for (int i = 0; i < labels; ++i)
        missing += !found.contains(QStringLiteral("L%1").arg(i));
    EXPECT_EQ(missing, 0);
}
