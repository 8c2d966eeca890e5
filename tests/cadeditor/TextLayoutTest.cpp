// Texts laid out from their fonts: every TEXT justification and MTEXT attachment point puts the
// glyphs' ink where it belongs around the insertion point, at the width Qt's own layout gives
// the font; width factor, oblique, backward and upside-down texts; MTEXT's inline codes,
// paragraphs, wrapping, stacks and columns; the %% codes.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainterPath>

#include "cadeditor/document/Document.h"
#include "cadeditor/document/FontMeasure.h"
#include "cadeditor/document/TextFonts.h"
#include "cadeditor/document/TextLayout.h"

using namespace cad;

namespace {

// Merges the outline points of the whole layout into one box. The outline is in drawing
// coordinates, with the insertion point applied, whereas run origins and strokes are measured from
// the insertion point, so the two must not be compared directly.
Box worldInk(const TextLayout& layout) {
    Box box;
    for (const Point2& p : layout.outline())
        box.add(p);
    return box;
}

// How wide Qt's layout sets a text in the style's font at a cap height of h.
double qtWidth(const Document& document, const QString& style, const QString& text, double h) {
    // Measuring at 1000 pixels keeps pixel rounding small, and dividing by 1000 gives the advance
    // in ems. A cap height h means an em of h / capHeightRatio: with capitals 0.7 of the em and h
    // = 7 the em is 10, so an advance of 600 pixels is 6 units.
    QFont font = styleFont(document, style);
    font.setPixelSize(1000);
    return QFontMetricsF(font).horizontalAdvance(text) / 1000 * h / capHeightRatio(font);
}

// Where the font's outlines of a text lie, baseline start at the origin, y up, for a cap
// height of h: what a left, baseline text's ink must be.
Box outlineInk(const Document& document, const QString& text, double h) {
    QFont font = styleFont(document, QStringLiteral("Standard"));
    font.setPixelSize(1000);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF r = path.boundingRect();
    // Painter paths grow downwards, so top and bottom swap and change sign. With k = 0.01, a box
    // from -700 (top) to 200 (bottom) becomes y from -2 to 7.
    const double k = h / capHeightRatio(font) / 1000;
    return {r.left() * k, -r.bottom() * k, r.right() * k, -r.top() * k};
}

// The justifications are DXF's numbers: horizontally 0 left, 1 centre, 2 right, 3 aligned, 4
// middle, 5 fit; vertically 0 baseline, 1 bottom, 2 middle, 3 top.
TextEntity text(const QString& s, double h, int hJustify, int vJustify) {
    TextEntity t;
    t.text = s;
    t.height = h;
    t.hJustify = static_cast<int8_t>(hJustify);
    t.vJustify = static_cast<int8_t>(vJustify);
    t.style = QStringLiteral("Standard");
    // Both points are the same, so the expected ink is measured from (100, 50) whichever of them a
    // justification uses. Fit and aligned need two distinct points, which their test sets itself.
    t.position = t.alignPoint = {100, 50};
    return t;
}

}  // namespace

TEST(cadTextLayout, EveryJustificationPutsTheInkAroundItsPoint) {
    Document document;
    const QString s = QStringLiteral("RIGHTMOST TEXT WWW");  // no descenders
    const double h = 10;
    const double width = qtWidth(document, QStringLiteral("Standard"), s, h);
    // The string has 18 characters, so the width must exceed 90 units at this height.
    ASSERT_GT(width, 0.5 * h * s.size()) << "the real font's widths, not an estimate";
    // The left, baseline text's ink is its outlines' from its point on.
    const Box plain = worldInk(layoutText(document, text(s, h, 0, 0)));
    const Box outline = outlineInk(document, s, h);
    EXPECT_NEAR(plain.minX, 100 + outline.minX, 0.01 * h);
    EXPECT_NEAR(plain.maxX, 100 + outline.maxX, 0.01 * h);
    EXPECT_NEAR(plain.minY, 50 + outline.minY, 0.01 * h);
    EXPECT_NEAR(plain.maxY, 50 + outline.maxY, 0.01 * h);
    // The shifts are relative to the left, baseline text: {1, 2, -0.5, -0.5} moves the ink half
    // the width to the left and half the cap height, 5 units, down.
    struct Case {
        int h, v;
        double dx, dy;  // the ink's shift from there, in widths and heights
    };
    const Case cases[] = {
        {1, 0, -0.5, 0}, {2, 0, -1, 0}, {0, 3, 0, -1}, {1, 2, -0.5, -0.5}, {2, 3, -1, -1}};
    for (const Case& c : cases) {
        const TextLayout layout = layoutText(document, text(s, h, c.h, c.v));
        ASSERT_EQ(layout.runs.size(), 1u);
        EXPECT_NEAR(layout.runs[0].width, width, width * 1e-3) << "justification " << c.h;
        const Box ink = worldInk(layout);
        // One horizontal and one vertical edge settle the position, since the glyphs are the same.
        // Both boxes come from the layout itself, so the tolerance is tighter than against the
        // font's outlines above.
        EXPECT_NEAR(ink.minX, plain.minX + c.dx * width, 1e-3) << c.h << "/" << c.v;
        EXPECT_NEAR(ink.maxY, plain.maxY + c.dy * h, 1e-3) << c.h << "/" << c.v;
    }
    // Bottom stands on the descenders' line, middle between it and the capitals' top.
    const Box bottom = worldInk(layoutText(document, text(QStringLiteral("gjpy"), h, 0, 1)));
    // The string has descenders, so its lowest ink, not its baseline, must reach the point's y of
    // 50.
    EXPECT_NEAR(bottom.minY, 50, 0.01 * h);
    const QString both = QStringLiteral("Hgjp");
    const Box middle = worldInk(layoutText(document, text(both, h, 4, 0)));
    const Box bothInk = outlineInk(document, both, h);
    // The expression comes to (minY - h) / 2. With descenders reaching -2 and h = 10 the ink is 12
    // high and must begin 6 below the point: the baseline lies 4 below it and the capitals' top 6
    // above.
    EXPECT_NEAR(middle.minY - 50, -(h + bothInk.minY) / 2 + bothInk.minY, 0.01 * h);
}

TEST(cadTextLayout, FittedAlignedStretchedSlantedAndMirroredTexts) {
    Document document;
    const QString s = QStringLiteral("HHHH");
    const double width = qtWidth(document, QStringLiteral("Standard"), s, 5);
    TextEntity fit = text(s, 5, 5, 0);
    fit.position = {0, 0};
    // The line from position to alignPoint gives the rotation by its direction and the text's
    // width by its length.
    fit.alignPoint = {0, 3 * width};  // straight up, three times as long
    const TextLayout fitted = layoutText(document, fit);
    EXPECT_NEAR(fitted.rotation, 90, 1e-9);
    EXPECT_NEAR(fitted.runs[0].width, 3 * width, 1e-6);
    EXPECT_DOUBLE_EQ(fitted.runs[0].height, 5) << "fit keeps the height";
    TextEntity aligned = fit;
    aligned.hJustify = 3;
    // Aligned keeps the letters' proportions, so three times the width also means three times the
    // height: 5 becomes 15.
    EXPECT_NEAR(layoutText(document, aligned).runs[0].height, 15, 1e-6) << "aligned scales it";

    TextEntity wide = text(s, 5, 0, 0);
    wide.widthFactor = 2;
    EXPECT_NEAR(worldInk(layoutText(document, wide)).width(),
                2 * worldInk(layoutText(document, text(s, 5, 0, 0))).width(), 0.1);
    TextEntity slanted = text(s, 5, 0, 0);
    slanted.oblique = 30;
    const Box upright = worldInk(layoutText(document, text(s, 5, 0, 0)));
    // The slant leaves the baseline in place and moves the top of the last H's stem to the right
    // by height times tan 30°, about 2.89 units here.
    EXPECT_NEAR(worldInk(layoutText(document, slanted)).maxX - upright.maxX,
                5 * std::tan(degToRad(30)), 0.2);

    TextEntity backward = text(s, 5, 0, 0);
    // In the generation flags 2 stands for backward and 4 for upside down.
    backward.generationFlags = 2;
    const Box b = worldInk(layoutText(document, backward));
    EXPECT_LE(b.maxX, 100.01);
    // Mirroring about x = 100 takes x to 200 - x, so the upright text's right edge becomes the
    // left one: 120 would land at 80.
    EXPECT_NEAR(b.minX, 100 - upright.maxX + 100, 0.01) << "mirrored about its point";
    TextEntity upsideDown = text(s, 5, 0, 0);
    upsideDown.generationFlags = 4;
    const Box u = worldInk(layoutText(document, upsideDown));
    // Mirroring about y = 50 takes y to 100 - y, so the top and bottom edges trade places and
    // capitals from 50 to 55 come to lie from 45 to 50.
    EXPECT_NEAR(u.maxY, 100 - upright.minY, 0.01);
    EXPECT_NEAR(u.minY, 100 - upright.maxY, 0.01);
}

TEST(cadTextLayout, PercentCodesAndTextLines) {
    Document document;
    const TextLayout diameter =
        layoutText(document, text(QStringLiteral("%%c1000 45%%d %%p1"), 2, 0, 0));
    // A code that stands for a character must not split the text into several runs.
    ASSERT_EQ(diameter.runs.size(), 1u);
    EXPECT_EQ(diameter.runs[0].text, QStringLiteral("Ø1000 45° ±1"));
    const TextLayout lines =
        layoutText(document, text(QStringLiteral("%%uunder%%u plain %%oover%%o"), 2, 0, 0));
    // %%u and %%o switch their line on and off, and each switch ends a run: "under", " plain " and
    // "over". The counts are asserted because the checks below index into both lists.
    ASSERT_EQ(lines.runs.size(), 3u);
    ASSERT_EQ(lines.strokes.size(), 2u);
    EXPECT_LT(lines.strokes[0].from.y, 0) << "underlined below the baseline";
    // Stroke heights are measured from the baseline at 0, so 2 is the top of the capitals.
    EXPECT_GT(lines.strokes[1].from.y, 2) << "overlined above the capitals";
    EXPECT_NEAR(lines.strokes[0].to.x - lines.strokes[0].from.x, lines.runs[0].width, 1e-9);
    EXPECT_NEAR(lines.strokes[1].from.x, lines.runs[2].origin.x, 1e-9);
}

namespace {

// The defaults give a text attached by its top left corner (1) and, with width 0, no wrapping. The
// position is away from the origin, so a run origin that wrongly included it would show up as 10
// or 20.
MTextEntity mtext(const QString& s, double h = 2.5, int attachment = 1, double width = 0) {
    MTextEntity t;
    t.text = s;
    t.height = h;
    t.attachment = attachment;
    t.width = width;
    t.position = {10, 20};
    return t;
}

// Finds the first run whose text matches exactly, blanks included, or returns null. The pointer
// leads into the layout's own runs, so the layout must be kept in a variable for as long as the
// pointer is used.
const TextRun* runOf(const TextLayout& layout, const QString& text) {
    for (const TextRun& run : layout.runs)
        if (run.text == text)
            return &run;
    return nullptr;
}

}  // namespace

TEST(cadTextLayout, ParagraphsStandOneBelowTheOther) {
    Document document;
    // Three ways to end a paragraph: the \P code, a plain newline and the caret form ^J.
    MTextEntity e = mtext(QStringLiteral("First\\PSecond\nThird^JFourth"));
    TextLayout layout = layoutMText(document, e);
    ASSERT_EQ(layout.runs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(layout.runs[i].origin.x, 0);
        // The first baseline is one cap height below the point and the next ones follow at 5/3 of
        // the height: -2.5, -6.667, -10.833. Multiplying by 2.5 before dividing keeps the
        // arithmetic in doubles.
        EXPECT_NEAR(layout.runs[i].origin.y, -2.5 - i * 2.5 * 5 / 3, 1e-9) << i;
    }
    e.lineSpacingFactor = 2;
    layout = layoutMText(document, e);
    // The factor multiplies the distance between baselines, here from 4.167 to 8.333.
    EXPECT_NEAR(layout.runs[1].origin.y - layout.runs[0].origin.y, -2 * 2.5 * 5 / 3, 1e-9);
    // An empty paragraph keeps its line.
    layout = layoutMText(document, mtext(QStringLiteral("A\\P\\PB")));
    EXPECT_NEAR(runOf(layout, "B")->origin.y, -2.5 - 2 * 2.5 * 5 / 3, 1e-9);
}

TEST(cadTextLayout, InlineCodesSetFontHeightColourAndLines) {
    Document document;
    const TextLayout layout = layoutMText(
        document, mtext(QStringLiteral("{\\H2x;Big}Small \\C1;Red\\C256; {\\fArial|b1|i0;Bold} "
                                       "{\\Q15;\\W2;Wide} \\LUnder\\l %%c9 \\\\ \\{x\\}")));
    ASSERT_NE(runOf(layout, "Big"), nullptr);
    // The x after the number makes it a factor of the current height, 2 * 2.5, and not a height of
    // 2.
    EXPECT_DOUBLE_EQ(runOf(layout, "Big")->height, 5.0);
    // The run keeps its trailing blank because the colour code after it is what ends it, so the
    // lookup has to include the blank.
    ASSERT_NE(runOf(layout, "Small "), nullptr) << "the group's height ends with it";
    EXPECT_DOUBLE_EQ(runOf(layout, "Small ")->height, 2.5);
    const TextRun* red = runOf(layout, "Red");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->hasColor);
    EXPECT_EQ(red->color.index, 1);
    const TextRun* bold = runOf(layout, "Bold");
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->font.bold());
    EXPECT_TRUE(bold->font.families().contains(QStringLiteral("Arial")));
    const TextRun* wide = runOf(layout, "Wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_DOUBLE_EQ(wide->oblique, 15);
    EXPECT_DOUBLE_EQ(wide->widthFactor, 2);
    ASSERT_EQ(layout.strokes.size(), 1u);
    const TextRun* under = runOf(layout, "Under");
    ASSERT_NE(under, nullptr);
    EXPECT_NEAR(layout.strokes[0].from.x, under->origin.x, 1e-9);
    // The run starts right after \l with its blank; the %% code and the escaped backslash and
    // braces add characters to it without starting new runs.
    EXPECT_NE(runOf(layout, " Ø9 \\ {x}"), nullptr) << "codes and escapes shown as characters";
    // Runs follow each other along the line.
    for (size_t i = 1; i < layout.runs.size(); ++i)
        EXPECT_GE(layout.runs[i].origin.x,
                  layout.runs[i - 1].origin.x + layout.runs[i - 1].width - 1e-9);
}

TEST(cadTextLayout, TrackingSpreadsTheLettersAsFarAsItsMeasure) {
    Document document;
    const TextLayout tracked = layoutMText(document, mtext(QStringLiteral("{\\T2;HH}I")));
    const TextRun* first = runOf(tracked, "H");
    const TextRun* after = runOf(tracked, "I");
    ASSERT_TRUE(first && after);
    ASSERT_EQ(tracked.runs.size(), 3u) << "a run a letter";
    // The factor applies to the whole advance of a letter, not to the gap alone: the second H
    // starts two widths after the first.
    EXPECT_NEAR(tracked.runs[1].origin.x - first->origin.x, 2 * first->width, 1e-9);
    EXPECT_NEAR(after->origin.x - tracked.runs[1].origin.x, 2 * first->width, 0.05);
}

TEST(cadTextLayout, StackedFractionsAndTolerances) {
    Document document;
    const TextLayout fraction = layoutMText(document, mtext(QStringLiteral("A\\S1/2;B")));
    const TextRun* one = runOf(fraction, "1");
    const TextRun* two = runOf(fraction, "2");
    ASSERT_TRUE(one && two);
    // A run's origin is on its baseline, so origin.y plus height is the top of its capitals. The
    // numerator's baseline must clear that of the denominator, and the bar lies in the gap between
    // them.
    EXPECT_GT(one->origin.y, two->origin.y + two->height) << "one above the other";
    EXPECT_LT(one->height, 2.5);
    ASSERT_EQ(fraction.strokes.size(), 1u) << "over a bar";
    EXPECT_GT(fraction.strokes[0].from.y, two->origin.y + two->height);
    EXPECT_LT(fraction.strokes[0].from.y, one->origin.y);
    EXPECT_GE(runOf(fraction, "B")->origin.x, one->origin.x + one->width - 1e-9);

    // A caret stacks the two parts without a bar. The blank after it belongs to the lower part, so
    // that run is looked up with it.
    const TextLayout tolerance = layoutMText(document, mtext(QStringLiteral("\\S0^ -0.05;")));
    const TextRun* upper = runOf(tolerance, "0");
    const TextRun* lower = runOf(tolerance, " -0.05");
    ASSERT_TRUE(upper && lower);
    EXPECT_TRUE(tolerance.strokes.empty());
    EXPECT_DOUBLE_EQ(upper->origin.x, lower->origin.x);
    EXPECT_GT(upper->origin.y, lower->origin.y + lower->height);
}

TEST(cadTextLayout, WrappingAtTheWidthAndColumns) {
    Document document;
    const QString words = QStringLiteral("one two three four five six seven eight nine ten");
    const TextLayout wrapped = layoutMText(document, mtext(words, 2.5, 1, 20));
    ASSERT_GT(wrapped.runs.size(), 2u);
    // Starts above the first baseline, which is below 0. As the baselines must then fall strictly,
    // two runs on the same line would fail.
    double y = 1;
    for (const TextRun& run : wrapped.runs) {
        EXPECT_LE(run.origin.x + run.width, 20 + 1e-9) << run.text.toStdString();
        EXPECT_LT(run.origin.y, y);
        y = run.origin.y;
    }
    // Its extents are its glyphs, not its box.
    const TextLayout narrow = layoutMText(document, mtext(QStringLiteral("ab"), 2.5, 1, 100));
    EXPECT_LT(worldInk(narrow).width(), 10);
    // A blank that does not break keeps its words on one line.
    const TextLayout kept = layoutMText(document, mtext(QStringLiteral("aaaa\\~bbbb"), 2.5, 1, 5));
    EXPECT_EQ(kept.runs.size(), 1u);

    // A paragraph's indents are drawing units (a real drawing's "\pi102.25;" in a box 397
    // wide), and "@" before a family asks for its vertical form, which is the same font here.
    const TextLayout indented = layoutMText(
        document, mtext(QStringLiteral("\\pi10.5;{\\f@Arial|b1;A T M O S}"), 2.5, 1, 40));
    ASSERT_EQ(indented.runs.size(), 1u);
    // Taken as a multiple of the text height the indent would be 26.25, not 10.5.
    EXPECT_DOUBLE_EQ(indented.runs[0].origin.x, 10.5);
    EXPECT_TRUE(indented.runs[0].font.families().contains(QStringLiteral("Arial")));

    // \N goes on in the next column, and the width is that of one column, so the second starts at
    // 30 or beyond, level with the first.
    MTextEntity columns = mtext(QStringLiteral("Left\\NRight"), 2.5, 1, 30);
    const TextLayout two = layoutMText(document, columns);
    ASSERT_NE(runOf(two, "Right"), nullptr);
    EXPECT_DOUBLE_EQ(runOf(two, "Right")->origin.y, runOf(two, "Left")->origin.y);
    EXPECT_GE(runOf(two, "Right")->origin.x, 30);
}

TEST(cadTextLayout, AttachmentPointsPlaceTheBlock) {
    Document document;
    const QFont font = styleFont(document, QStringLiteral("Standard"));
    const double h = 2.5;
    // The descent is a share of the em, so it is scaled to drawing units just as the widths are,
    // by h / capHeightRatio.
    const double descent = FontMeasure::of(font).descent() * h / capHeightRatio(font);
    // From the top of the first line's capitals to the descenders of the last.
    const double block = h + h * 5 / 3 + descent;
    MTextEntity e = mtext(QStringLiteral("TOP LINE\\PMHW"), h, 1);
    // The style must be the one the descent was measured in, or the block's height would not
    // match.
    e.style = QStringLiteral("Standard");
    const TextLayout topLeft = layoutMText(document, e);
    double widest = 0;
    for (const TextRun& run : topLeft.runs)
        widest = std::max(widest, run.width);
    const Point2 first = topLeft.runs.front().origin;
    EXPECT_NEAR(first.y, -h, 1e-9) << "the first line hangs from the point";
    // Round capitals such as O reach slightly above flat ones, hence the wider tolerance.
    EXPECT_NEAR(worldInk(topLeft).maxY, 20, 0.05 * h);
    for (int attachment = 2; attachment <= 9; ++attachment) {
        e.attachment = attachment;
        const TextLayout layout = layoutMText(document, e);
        const TextRun* line = runOf(layout, QStringLiteral("TOP LINE"));
        ASSERT_NE(line, nullptr);
        // The points are numbered row by row from the top left: 6 gives column 2 and row 1, so the
        // line moves left by the full width and up by half the block's height.
        const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
        // The widest line is set across the whole block, whichever its alignment.
        EXPECT_NEAR(line->origin.x - first.x, -widest * column / 2, 1e-6) << attachment;
        EXPECT_NEAR(line->origin.y - first.y, block * row / 2, 1e-6) << attachment;
    }
}
