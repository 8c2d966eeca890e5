/*
 * Turns a TEXT or MTEXT entity into glyph runs, strokes and an ink box, laid out in a frame of
 * their own with the anchor as origin and y up; frame() then carries them into the drawing.
 * layoutText splits its string at the %% codes, measures the segments and places them by the
 * justification. layoutMText hands over to MTextSetter, which wraps the parsed items into lines,
 * gives the lines baselines and composes runs from them last, when the whole extent is known.
 * FontMeasure answers in ems, and an em is the text height divided by the font's cap height.
 */
#include "cadeditor/document/TextLayout.h"

#include <cmath>
#include <limits>

#include "cadeditor/document/FontMeasure.h"
#include "cadeditor/document/MTextContent.h"
#include "cadeditor/document/TextFonts.h"

namespace cad {

namespace {

// What the font engine is handed is held to what it can draw: a file may hold any angle and
// factor.
constexpr double kMaxOblique = 85.0;  // degrees, as CAD programs limit the obliquing angle
constexpr double kMinWidthFactor = 0.01, kMaxWidthFactor = 100.0;
// MTEXT: baselines 5/3 of the height apart, stacked parts at 70 % of it, tabs every four.
constexpr double kLinePitch = 5.0 / 3.0;
constexpr double kStackScale = 0.7;
constexpr double kTabStep = 4.0;

// The sign is kept, so -450 becomes -90; an infinite or NaN angle becomes 0.
double drawableAngle(double degrees) {
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
}

// NaN is caught first because the clamp would pass it on. The limit keeps the tangent that makes
// the slant small enough to draw: at 85 degrees it is about 11.4.
double drawableOblique(double degrees) {
    return std::isfinite(degrees) ? std::clamp(degrees, -kMaxOblique, kMaxOblique) : 0.0;
}

// Zero, negative, infinite and NaN factors mean no stretching rather than the nearest limit: -2
// gives 1, while 0.001 gives 0.01.
double drawableWidthFactor(double factor) {
    return factor > 0 && std::isfinite(factor)
               ? std::clamp(factor, kMinWidthFactor, kMaxWidthFactor)
               : 1.0;
}

// The ink of a measured run placed on the frame: its box in ems, stretched, slanted and put
// at its origin.
void addInk(Box& ink, const FontMeasure::Extent& e, double em, double widthFactor, double oblique,
            Point2 origin) {
    if (!e.hasInk())
        return;
    // The slant moves a point sideways by its height above the baseline and is not stretched by
    // the width factor, as in glyphTransform. Bottom and top shift differently, so all four
    // corners are added: with an em of 10 and 45 degrees, edges at -0.2 and 0.7 em move by -2 and
    // 7.
    const double slant = std::tan(degToRad(oblique));
    for (double y : {e.bottom, e.top})
        for (double x : {e.left, e.right})
            ink.add({origin.x + x * em * widthFactor + y * em * slant, origin.y + y * em});
}

// Under-, over- and strike-through lines of a run of this height.
void addDecorations(TextLayout& out, Point2 origin, double width, double height, bool underline,
                    bool overline, bool strike, bool hasColor, EntityColor color) {
    // The offset counts from the baseline: at height 10 the three lines lie at -2, 12 and 5. Both
    // ends join the ink, so the outline takes in lines that reach beyond the letters.
    auto line = [&](double y) {
        TextStroke s;
        s.from = {origin.x, origin.y + y};
        s.to = {origin.x + width, origin.y + y};
        s.height = height;
        s.hasColor = hasColor;
        s.color = color;
        out.strokes.push_back(s);
        out.ink.add(s.from);
        out.ink.add(s.to);
    };
    if (underline)
        line(-0.2 * height);
    if (overline)
        line(1.2 * height);
    if (strike)
        line(0.5 * height);
}

// TEXT's %% codes: %%c diameter (Ø, as a reader of the PDF finds it), %%d degree, %%p
// plus-minus, %%% percent, %%nnn a character; %%u, %%o and %%k switch under-, over- and
// strike-through lines on and off.
struct TextSegment {
    QString text;
    bool underline = false, overline = false, strike = false;
};

// Cuts the string where a line is switched: "a%%ub%%uc" gives "a", an underlined "b" and "c". At
// least one segment comes back, though its text may be empty.
std::vector<TextSegment> textSegments(const QString& raw) {
    std::vector<TextSegment> segments(1);
    // Most texts hold no codes: they are shown as they stand.
    bool plain = true;
    for (QChar c : raw)
        plain = plain && c != u'%' && c != u'^' && c >= QChar(0x20);
    if (plain) {
        segments.front().text = raw;
        return segments;
    }
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        // A code takes three characters, so a "%%" that ends the string is shown as it stands.
        if (c == u'%' && i + 2 < raw.size() && raw[i + 1] == u'%') {
            const char16_t code = raw[i + 2].toLower().unicode();
            if (code == u'u' || code == u'o' || code == u'k') {
                // The new segment starts with the lines already switched on and flips one of them,
                // so underline and overline can run together.
                TextSegment next = segments.back();
                next.text.clear();
                bool& flag = code == u'u'   ? next.underline
                             : code == u'o' ? next.overline
                                            : next.strike;
                flag = !flag;
                // A segment without text is overwritten, so "%%u%%o" at the start makes one
                // segment with both lines and no empty one before it.
                if (segments.back().text.isEmpty())
                    segments.back() = next;
                else
                    segments.push_back(next);
                i += 2;
                continue;
            }
            const char16_t shown = code == u'c'   ? 0x00D8
                                   : code == u'd' ? 0x00B0
                                   : code == u'p' ? 0x00B1
                                   : code == u'%' ? u'%'
                                                  : 0;
            // Zero marks a code not in the list. Unless it is a number, its first % is then shown
            // like any character and reading goes on at the second, so "%%x" stays "%%x".
            if (shown) {
                segments.back().text += QChar(shown);
                i += 2;
                continue;
            }
            // Three characters are taken together: "%%065" gives character 65, an A, and "%%000"
            // shows nothing. With fewer than three left the code is shown as written.
            if (raw[i + 2].isDigit() && i + 4 < raw.size()) {
                bool ok = false;
                const int value = raw.mid(i + 2, 3).toInt(&ok);
                if (ok && value > 0)
                    segments.back().text += QChar(value);
                i += 4;
                continue;
            }
        }
        // A line has no breaks: control characters (^I, ^J as the file writes them) are blanks.
        if (c == u'^' && i + 1 < raw.size() && raw[i + 1] >= u'@' && raw[i + 1] <= u'_') {
            // The caret and the character after it make one blank between them.
            c = u' ';
            ++i;
        } else if (c == u'^' && i + 1 < raw.size() && raw[i + 1] == u' ') {
            // A caret followed by a blank stands for the caret itself: c stays as it is and the
            // blank is skipped.
            ++i;
        } else if (c < QChar(0x20)) {
            c = u' ';
        }
        segments.back().text += c;
    }
    return segments;
}

Point2 textAnchor(const TextEntity& text) {
    const bool leftBaseline = text.hJustify == 0 && text.vJustify == 0;
    // Aligned (3) and fitted (5) texts start at their first point and run towards the second, so
    // they hang on position just as plain left-baseline text does. The other justifications hang
    // on the alignment point.
    if (leftBaseline || text.hJustify == 3 || text.hJustify == 5)
        return text.position;
    return text.alignPoint;
}

}  // namespace

// Takes glyphs drawn at pixelSize into the text's frame. The calls act on a point in reverse
// order: it is scaled, then slanted, then moved, so the slant works on heights in text units. With
// height 7, cap ratio 0.7 and pixel size 100 the scale is 0.1, and a capital 70 pixels tall
// becomes 7 units.
QTransform TextRun::glyphTransform(double pixelSize) const {
    const double scale = height / (capRatio * pixelSize);
    QTransform t;
    t.translate(origin.x, origin.y);
    t.shear(std::tan(degToRad(oblique)), 0);
    t.scale(widthFactor * scale, -scale);  // font pixels (y down) to text units (y up)
    return t;
}

// The mirroring acts before the rotation and about the anchor, so it also flips the offsets that
// the justification gave the runs.
QTransform TextLayout::frame() const {
    QTransform t;
    t.translate(anchor.x, anchor.y);
    t.rotate(rotation);
    if (backward || upsideDown)
        t.scale(backward ? -1 : 1, upsideDown ? -1 : 1);
    return t;
}

// The corners go round from the lower left of the ink box and are turned with the frame, so the
// result need not be parallel to the axes. A layout without ink gives its anchor four times.
std::array<Point2, 4> TextLayout::outline() const {
    if (ink.isEmpty())
        return {anchor, anchor, anchor, anchor};
    const QTransform f = frame();
    auto at = [&](double x, double y) {
        const QPointF p = f.map(QPointF(x, y));
        return Point2{p.x(), p.y()};
    };
    return {at(ink.minX, ink.minY), at(ink.maxX, ink.minY), at(ink.maxX, ink.maxY),
            at(ink.minX, ink.maxY)};
}

bool uprightPlacement(const TextRun& run, const QTransform& t, QPointF* baseline,
                      double* emPixels) {
    // A point and a font size suffice only if the run is neither slanted nor stretched and t
    // neither turns nor shears, flips y, and scales both axes alike up to rounding. The
    // comparisons are negated so that a NaN fails them too.
    if (run.oblique != 0 || run.widthFactor != 1.0 || t.m12() != 0 || t.m21() != 0 ||
        !(t.m11() > 0) || !(t.m22() < 0) || std::abs(t.m11() + t.m22()) > 1e-12 * t.m11())
        return false;
    *baseline = t.map(QPointF(run.origin.x, run.origin.y));
    *emPixels = run.height / run.capRatio * t.m11();
    // With height 7, cap ratio 0.7 and a scale of 2 the em is 20 pixels. By now both results are
    // written, even if this last test says no.
    return *emPixels > 0 && std::isfinite(*emPixels);
}

TextLayout layoutText(const Document& document, const TextEntity& e) {
    TextLayout out;
    // An attribute definition shows its tag in place of its text.
    const QString& raw = e.attribute && e.attribute->definition ? e.attribute->tag : e.text;
    // Written as a negated comparison so that a NaN height is turned away along with zero and
    // negative ones.
    if (raw.isEmpty() || !(e.height > 0) || !std::isfinite(e.height))
        return out;
    const std::vector<TextSegment> segments = textSegments(raw);
    const QFont font = styleFont(document, e.style);
    FontMeasure& measure = FontMeasure::of(font);
    const double cap = measure.capHeight();
    // Extents and starts stay in ems, one for each segment, because the fitted modes below may
    // still change the height or the stretch.
    std::vector<FontMeasure::Extent> extents;
    std::vector<double> starts;
    double advance = 0;  // in ems
    for (const TextSegment& s : segments) {
        starts.push_back(advance);
        extents.push_back(measure.measure(s.text));
        advance += extents.back().advance;
    }
    double height = e.height, widthFactor = drawableWidthFactor(e.widthFactor);
    double em = height / cap;
    double width = advance * em * widthFactor;
    out.anchor = textAnchor(e);
    out.rotation = drawableAngle(e.rotation);
    const bool fitted = e.hJustify == 3 || e.hJustify == 5;
    if (fitted) {
        // Between its two points: turned to the line through them, and stretched (fit) or
        // scaled (aligned) to reach from one to the other.
        const double target = distance(e.position, e.alignPoint);
        // Two points in the same place give no direction: the text then keeps its own rotation and
        // size.
        if (target > 0) {
            out.rotation =
                std::atan2(e.alignPoint.y - e.position.y, e.alignPoint.x - e.position.x) * 180.0 /
                kPi;
            if (width > 0) {
                // With a width of 20 and points 30 apart, fitting turns a width factor of 1 into
                // 1.5, and aligning turns a height of 4 into 6. The factor is clamped again, so an
                // extreme fit may not reach the second point. Text of zero width was left out
                // above, as it would divide by zero.
                if (e.hJustify == 5)
                    widthFactor = drawableWidthFactor(widthFactor * target / width);
                else
                    height *= target / width;
                em = height / cap;
                width = advance * em * widthFactor;
            }
        }
        // Scaling can overflow the height. The layout is then given up whole, its anchor included.
        if (!std::isfinite(height) || !std::isfinite(out.rotation))
            return {};
    }
    double x = 0, y = 0;
    if (e.hJustify == 1 || e.hJustify == 4)
        x = -width / 2;
    else if (e.hJustify == 2)
        x = -width;
    // The descent counts as a positive distance, and is taken after fitting has settled the em.
    // Outside mode 4 and the fitted modes, vJustify raises the baseline by it (1), or lowers the
    // baseline by half the height (2) or all of it (3).
    const double descent = measure.descent() * em;
    // With height 10 and descent 2 the baseline goes to -4, and the text reaches from -6 to 6.
    if (e.hJustify == 4)
        y = -(height - descent) / 2;  // between the descenders' bottom and the capitals' top
    else if (!fitted && e.vJustify == 1)
        y = descent;
    else if (!fitted && e.vJustify == 2)
        y = -height / 2;
    else if (!fitted && e.vJustify == 3)
        y = -height;
    // The flags are only noted here; frame() does the mirroring, so the runs are placed as if the
    // text were read normally.
    out.backward = (e.generationFlags & 2) != 0;
    out.upsideDown = (e.generationFlags & 4) != 0;
    const double oblique = drawableOblique(e.oblique);
    for (size_t i = 0; i < segments.size(); ++i) {
        const TextSegment& s = segments[i];
        // Skipped by index, so that segments, starts and extents stay in step.
        if (s.text.isEmpty())
            continue;
        TextRun run;
        run.text = s.text;
        run.font = font;
        run.capRatio = cap;
        run.height = height;
        run.widthFactor = widthFactor;
        run.oblique = oblique;
        run.origin = {x + starts[i] * em * widthFactor, y};
        run.width = extents[i].advance * em * widthFactor;
        addInk(out.ink, extents[i], em, widthFactor, oblique, run.origin);
        addDecorations(out, run.origin, run.width, height, s.underline, s.overline, s.strike, false,
                       {});
        out.runs.push_back(std::move(run));
    }
    return out;
}

namespace {

// An item of MTEXT as set: its format's measure and its size.
struct SetItem {
    // Points into the setter's parsed content, which must stay in place until the lines are
    // composed.
    const MTextItem* item = nullptr;
    // In text units, unlike the extents; a tab's is 0 until wrap() knows where it stands.
    double width = 0.0;
    FontMeasure::Extent extent;  // words, in ems
    FontMeasure::Extent lower;   // a stack's lower part
    double upperWidth = 0, lowerWidth = 0;
};

// What a format needs for setting, worked out once and kept at the same index as the format. The
// em holds neither width factor nor tracking, so users multiply them in; the width of a blank
// already holds both.
struct FormatMeasure {
    FontMeasure* measure = nullptr;
    double cap = 0.72, em = 1.0, widthFactor = 1.0, oblique = 0.0, space = 0.0;
};

struct PlacedItem {
    size_t item;  // index into the paragraph's set items
    // From the left edge of the column, with the indent counted in, before the alignment shifts
    // the line.
    double x;
};

// Filled by wrap() except for the baseline, which placeLines() adds. Its set points to a vector
// owned by run(), and the placed items are indices into it, so that vector must not change while
// lines are in use.
struct Line {
    const MTextParagraph* paragraph = nullptr;
    std::vector<PlacedItem> items;
    std::vector<SetItem>* set = nullptr;
    bool first = true;  // the first line of its paragraph
    double width = 0.0, height = 0.0;
    double indent = 0.0;
    int column = 0;
    double baseline = 0.0;
};

// Sets one MTEXT and is good for one run(), since the lines and the column counter pile up and are
// not reset. The order is fixed: wrapping needs measured items, baselines need whole lines, and
// the attachment needs the lowest baseline and the widest line.
class MTextSetter {
public:
    MTextSetter(const Document& document, const MTextEntity& e) : m_e(e) {
        MTextFormat base;
        base.font = styleFont(document, e.style);
        base.height = e.height;
        const int style = textStyleOf(document, e.style);
        // A missing style leaves the factor at 1 and the angle at 0; styleFont has a font for that
        // case as well.
        if (style >= 0) {
            base.widthFactor = drawableWidthFactor(document.textStyles()[style].widthFactor);
            base.oblique = drawableOblique(document.textStyles()[style].oblique);
        }
        m_content = parseMText(e.text, base);
        for (const MTextFormat& f : m_content.formats) {
            FormatMeasure m;
            m.measure = &FontMeasure::of(f.font);
            m.cap = m.measure->capHeight();
            m.em = f.height / m.cap;
            m.widthFactor = drawableWidthFactor(f.widthFactor);
            m.oblique = drawableOblique(f.oblique);
            // Tracking widens the blanks too, so that they grow with the tracked words around
            // them.
            m.space = m.measure->advance(u" ") * m.em * m.widthFactor * f.tracking;
            m_measures.push_back(m);
        }
        // Needs at least one format in the parsed content. The first one's descent, as a share of
        // its cap height, stands for that of every line in placeLines().
        const FormatMeasure& first = m_measures.front();
        m_descentRatio = first.measure->descent() / first.cap;
    }

    TextLayout run() {
        TextLayout out;
        out.anchor = m_e.position;
        out.rotation = drawableAngle(m_e.rotation);
        // Sized up front and kept until compose() is done, because the lines hold pointers to
        // these inner vectors.
        std::vector<std::vector<SetItem>> sets(m_content.paragraphs.size());
        for (size_t p = 0; p < m_content.paragraphs.size(); ++p) {
            sets[p] = setItems(m_content.paragraphs[p]);
            wrap(m_content.paragraphs[p], sets[p]);
        }
        placeLines();
        compose(out);
        return out;
    }

private:
    std::vector<SetItem> setItems(const MTextParagraph& paragraph) {
        std::vector<SetItem> set;
        set.reserve(paragraph.items.size());
        for (const MTextItem& item : paragraph.items) {
            SetItem s;
            s.item = &item;
            const FormatMeasure& m = m_measures[item.format];
            const MTextFormat& f = m_content.formats[item.format];
            switch (item.kind) {
                case MTextItem::Word:
                    s.extent = m.measure->measure(item.text, f.tracking);
                    s.width = s.extent.advance * m.em * m.widthFactor;
                    break;
                case MTextItem::Space:
                    s.width = m.space;
                    break;
                case MTextItem::Tab:
                    break;  // up to the next stop, once its place is known
                case MTextItem::Stack: {
                    // Both parts are measured in ems of the full font, so the 70 % comes in here
                    // and again as the run height in composeStack().
                    const double scale = m.em * kStackScale * m.widthFactor;
                    s.extent = m.measure->measure(item.text, f.tracking);
                    s.lower = m.measure->measure(item.lower, f.tracking);
                    s.upperWidth = s.extent.advance * scale;
                    s.lowerWidth = s.lower.advance * scale;
                    // The 0.4 of the height is the slash's room: 0.05 before it, 0.3 for its slope
                    // and 0.05 behind it, as composeStack() draws it. Otherwise the parts share
                    // the width of the wider one.
                    s.width = item.stacking == u'#' ? s.upperWidth + s.lowerWidth + 0.4 * f.height
                                                    : std::max(s.upperWidth, s.lowerWidth);
                    break;
                }
            }
            set.push_back(s);
        }
        return set;
    }

    double heightOf(const MTextItem& item) const { return m_content.formats[item.format].height; }

    // Greedy, at blanks (and anywhere in ideographs) once the reference width is reached; a
    // word longer than the width stands alone on its line.
    void wrap(const MTextParagraph& paragraph, std::vector<SetItem>& set) {
        const double h = m_e.height;
        // Counted from the column's edge, as x is. Without a reference width the limit is
        // infinite, and a new line comes only with a new paragraph.
        const double limit = m_e.width > 0 ? m_e.width - paragraph.indentRight
                                           : std::numeric_limits<double>::infinity();
        Line line;
        line.paragraph = &paragraph;
        line.set = &set;
        // The column is carried from paragraph to paragraph, so those after a column break stay in
        // the new one.
        line.column = m_column + (paragraph.newColumn ? 1 : 0);
        m_column = line.column;
        // Holds for a paragraph without words; the first word or stack replaces it.
        line.height = m_content.formats[paragraph.startFormat].height;
        auto startLine = [&](bool first) {
            line.first = first;
            line.indent =
                first ? paragraph.indentLeft + paragraph.indentFirst : paragraph.indentLeft;
        };
        startLine(true);
        double x = line.indent;
        bool hasContent = false, breakable = false;
        for (size_t i = 0; i < set.size(); ++i) {
            const MTextItem& item = *set[i].item;
            if (item.kind == MTextItem::Space) {
                line.items.push_back({i, x});
                x += set[i].width;
                // The last blank before a word decides: a non-breaking one takes back the chance
                // that a blank before it gave. Blanks may run past the limit, as finishLine()
                // removes them at the end of a line.
                breakable = !item.nonBreaking;
                continue;
            }
            if (item.kind == MTextItem::Tab) {
                const double step = kTabStep * h;
                // Stops count from the line's indent. At height 2.5 they are 10 apart: from 7 the
                // tab goes to 10, and from 10 to 20. The tiny addend counts a place that rounding
                // left just short of a stop as on it, which would otherwise give a tab of almost
                // no width.
                const double next = (std::floor((x - line.indent) / step + 1e-9) + 1) * step;
                set[i].width = line.indent + next - x;
                line.items.push_back({i, x});
                x += set[i].width;
                breakable = true;
                continue;
            }
            const bool mayBreak = hasContent && (breakable || item.breakBefore);
            // With a limit of 30 and x at 25, an item 5 wide still fits and one 6 wide moves down.
            // The item is not lost by the break: it is placed below as the first of the new line.
            if (mayBreak && x + set[i].width > limit) {
                finishLine(line);
                m_lines.push_back(line);
                line.items.clear();
                line.height = 0;
                startLine(false);
                x = line.indent;
                hasContent = false;
            }
            line.items.push_back({i, x});
            // The first word or stack sets the height afresh and later ones can only raise it: a
            // paragraph that starts at height 5 but holds one word of height 2 gets a line of 2.
            line.height = hasContent ? std::max(line.height, heightOf(item)) : heightOf(item);
            x += set[i].width;
            hasContent = true;
            breakable = false;
        }
        // The last line is added even if nothing is on it, so an empty paragraph keeps its place
        // among the lines.
        finishLine(line);
        m_lines.push_back(line);
    }

    // Blanks at the end of a line take no room.
    static void finishLine(Line& line) {
        while (!line.items.empty() &&
               (*line.set)[line.items.back().item].item->kind == MTextItem::Space)
            line.items.pop_back();
        // Blanks that wrapping carried to the start of a line go too.
        if (!line.first)
            while (!line.items.empty() &&
                   (*line.set)[line.items.front().item].item->kind == MTextItem::Space)
                line.items.erase(line.items.begin());
        line.width = 0;
        if (!line.items.empty()) {
            const PlacedItem& last = line.items.back();
            // Read after the trimming. The indent is part of it: 20 of text behind an indent of 5
            // gives 25.
            line.width = last.x + (*line.set)[last.item].width;
        }
    }

    void placeLines() {
        const double h = m_e.height;
        // Zero, negative, infinite and NaN factors count as 1; others are held between a quarter
        // and four.
        const double factor = m_e.lineSpacingFactor > 0 && std::isfinite(m_e.lineSpacingFactor)
                                  ? std::clamp(m_e.lineSpacingFactor, 0.25, 4.0)
                                  : 1.0;
        const bool exact = m_e.lineSpacingStyle == 2;
        int column = -1;
        const Line* previous = nullptr;
        for (Line& line : m_lines) {
            // Starting from -1 sends the first line in here, so there is a previous line whenever
            // the other branch runs. A column's first line hangs by its own height from y 0,
            // without line spacing.
            if (line.column != column) {
                column = line.column;
                line.baseline = -line.height;
            } else {
                const double tallest = exact ? h : std::max(previous->height, line.height);
                // At factor 1, lines of height 3 and 6 stand 10 apart, by the taller one. With
                // exact spacing and an entity height of 3 they stand 5 apart, whatever their own
                // heights.
                line.baseline = previous->baseline - factor * kLinePitch * tallest;
            }
            previous = &line;
            // The lowest point over all columns, zero or negative; compose() reads it as the
            // height of the whole text.
            m_bottom = std::min(m_bottom, line.baseline - m_descentRatio * line.height);
            m_widest = std::max(m_widest, line.width);
        }
        m_columns = column + 1;
    }

    double columnGap() const {
        const RawGroup* gutter = m_e.residue ? m_e.residue->find(49) : nullptr;
        // Anything but a real of zero or more falls back to the default, which is 5 for a height
        // of 4.
        return gutter && gutter->kind == RawGroup::Real && gutter->real >= 0 ? gutter->real
                                                                             : 1.25 * m_e.height;
    }

    double columnWidth(double boxWidth) const {
        const RawGroup* width = m_e.residue ? m_e.residue->find(48) : nullptr;
        return width && width->kind == RawGroup::Real && width->real > 0 ? width->real : boxWidth;
    }

    void compose(TextLayout& out) {
        // Without a reference width the widest line serves as the box, so that centred and
        // right-aligned lines have an edge to go by.
        const double boxWidth = m_e.width > 0 ? m_e.width : m_widest;
        const double pitch = columnWidth(boxWidth) + columnGap();
        // The gap lies between columns only: three columns 50 wide with gaps of 5 have a pitch of
        // 55 and take 160.
        const double total = (m_columns - 1) * pitch + boxWidth;
        const int attachment = std::clamp(m_e.attachment, 1, 9);
        // The nine points run left to right and then down: 6 gives column 2 and row 1, the middle
        // of the right side.
        const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
        const double left = -total * column / 2.0;
        // For a text reaching down to -12, the top goes to 0, 6 or 12, which puts its top, middle
        // or bottom at the anchor.
        const double top = row == 0 ? 0.0 : row == 1 ? -m_bottom / 2 : -m_bottom;
        for (const Line& line : m_lines) {
            const MTextParagraph& p = *line.paragraph;
            const char16_t align = p.align       ? p.align
                                   : column == 0 ? u'l'
                                   : column == 1 ? u'c'
                                                 : u'r';
            const double room = boxWidth - p.indentRight;
            double shift = 0;
            if (align == u'c')
                shift = (room - line.width + line.indent) / 2;
            else if (align == u'r')
                shift = room - line.width;
            const Point2 start{left + line.column * pitch + shift, top + line.baseline};
            composeLine(out, line, start);
        }
    }

    // Joins neighbouring words and blanks of one format into a single run. A change of format, a
    // tab, a stack or a tracked word ends it, and close() does nothing when no run is open.
    void composeLine(TextLayout& out, const Line& line, Point2 start) {
        const std::vector<SetItem>& set = *line.set;
        TextRun run;
        int runFormat = -1;
        bool open = false;
        auto close = [&] {
            if (!open)
                return;
            const MTextFormat& f = m_content.formats[runFormat];
            // Drawn for the whole run, so a line passes under the blanks between words without a
            // gap. It comes before the test for blank text, so underlined blanks keep their line
            // though they make no run.
            addDecorations(out, run.origin, run.width, f.height, f.underline, f.overline, f.strike,
                           f.hasColor, f.color);
            if (!run.text.trimmed().isEmpty())
                out.runs.push_back(run);
            open = false;
        };
        for (const PlacedItem& placed : line.items) {
            const SetItem& s = set[placed.item];
            const MTextItem& item = *s.item;
            const MTextFormat& f = m_content.formats[item.format];
            const FormatMeasure& m = m_measures[item.format];
            // \A: small parts of a line stand on its baseline, its middle or its top.
            const double rise = f.align == 1   ? (line.height - f.height) / 2
                                : f.align == 2 ? line.height - f.height
                                               : 0.0;
            // In a line of height 10, a part of height 4 rises by 0, 3 or 6.
            const Point2 at{start.x + placed.x, start.y + rise};
            if (item.kind == MTextItem::Stack) {
                close();
                composeStack(out, s, f, m, at);
                continue;
            }
            if (item.kind == MTextItem::Tab) {
                close();
                continue;
            }
            if (item.kind == MTextItem::Word && f.tracking != 1.0) {
                // Tracked letters stand apart: each where its stretched advance puts it.
                close();
                composeTracked(out, item, f, m, at);
                continue;
            }
            if (open && runFormat != item.format)
                close();
            if (!open) {
                run = TextRun();
                run.font = f.font;
                run.capRatio = m.cap;
                run.height = f.height;
                run.widthFactor = m.widthFactor;
                run.oblique = m.oblique;
                run.origin = at;
                run.hasColor = f.hasColor;
                run.color = f.color;
                runFormat = item.format;
                open = true;
            }
            if (item.kind == MTextItem::Space) {
                run.text += QLatin1Char(' ');
            } else {
                run.text += item.text;
                addInk(out.ink, s.extent, m.em, m.widthFactor, m.oblique, at);
            }
            // Taken from the placed position rather than summed up, so the run ends where wrap()
            // ended its last item.
            run.width = at.x + s.width - run.origin.x;
        }
        close();
    }

    void composeTracked(TextLayout& out, const MTextItem& item, const MTextFormat& f,
                        const FormatMeasure& m, Point2 at) {
        double x = at.x;
        const double scale = m.em * m.widthFactor;
        for (qsizetype k = 0; k < item.text.size(); ++k) {
            const QStringView letter = QStringView(item.text).mid(k, 1);
            const FontMeasure::Extent e = m.measure->measure(letter);
            TextRun run;
            run.text = letter.toString();
            run.font = f.font;
            run.capRatio = m.cap;
            run.height = f.height;
            run.widthFactor = m.widthFactor;
            run.oblique = m.oblique;
            run.origin = {x, at.y};
            // The tracking is left out of the width and goes into the step alone: an advance of
            // 0.6 at scale 10 and tracking 1.5 gives a run 6 wide and the next one 9 further on.
            run.width = e.advance * scale;
            run.hasColor = f.hasColor;
            run.color = f.color;
            addInk(out.ink, e, m.em, m.widthFactor, m.oblique, run.origin);
            out.runs.push_back(std::move(run));
            x += e.advance * f.tracking * scale;
        }
        // One line over the whole word, the tracked space behind its last letter included.
        addDecorations(out, at, x - at.x, f.height, f.underline, f.overline, f.strike, f.hasColor,
                       f.color);
    }

    void composeStack(TextLayout& out, const SetItem& s, const MTextFormat& f,
                      const FormatMeasure& m, Point2 at) {
        const double h = f.height, part = h * kStackScale;
        auto add = [&](const QString& text, const FontMeasure::Extent& extent, Point2 origin,
                       double width) {
            // A blank part makes no run, while the bar between the parts is still drawn.
            if (text.trimmed().isEmpty())
                return;
            TextRun run;
            run.text = text;
            run.font = f.font;
            run.capRatio = m.cap;
            run.height = part;
            run.widthFactor = m.widthFactor;
            run.oblique = m.oblique;
            run.origin = origin;
            run.width = width;
            run.hasColor = f.hasColor;
            run.color = f.color;
            addInk(out.ink, extent, m.em * kStackScale, m.widthFactor, m.oblique, origin);
            out.runs.push_back(run);
        };
        auto bar = [&](Point2 from, Point2 to) {
            TextStroke stroke;
            stroke.from = from;
            stroke.to = to;
            stroke.height = part;
            stroke.hasColor = f.hasColor;
            stroke.color = f.color;
            out.strokes.push_back(stroke);
            out.ink.add(from);
            out.ink.add(to);
        };
        const double middle = at.y + 0.5 * h;
        switch (s.item->stacking) {
            case u'/': {
                // At height 10 the parts are 7 tall: the upper baseline lies at 6.2 and the lower
                // at -3.2, so the lower part's top is at 3.8 and the bar at 5 has 1.2 free on both
                // sides. The narrower part is centred on the wider.
                const double gap = 0.12 * h;
                add(s.item->text, s.extent, {at.x + (s.width - s.upperWidth) / 2, middle + gap},
                    s.upperWidth);
                add(s.item->lower, s.lower,
                    {at.x + (s.width - s.lowerWidth) / 2, middle - gap - part}, s.lowerWidth);
                bar({at.x, middle}, {at.x + s.width, middle});
                break;
            }
            case u'#': {
                // Raised by 0.3 of the height, a part of 0.7 ends level with the capitals beside
                // it; the lower part stands on the baseline.
                add(s.item->text, s.extent, {at.x, at.y + 0.3 * h}, s.upperWidth);
                const double slash = at.x + s.upperWidth + 0.05 * h;
                bar({slash, at.y - 0.05 * h}, {slash + 0.3 * h, at.y + 1.05 * h});
                add(s.item->lower, s.lower, {slash + 0.35 * h, at.y}, s.lowerWidth);
                break;
            }
            default: {  // '^': a tolerance, its two parts left-aligned without a bar
                // A smaller gap than with a bar: at height 10 the baselines lie at 5.6 and -2.6.
                const double gap = 0.06 * h;
                add(s.item->text, s.extent, {at.x, middle + gap}, s.upperWidth);
                add(s.item->lower, s.lower, {at.x, middle - gap - part}, s.lowerWidth);
                break;
            }
        }
        // The stack's lines follow the full height and the line's baseline, not those of its small
        // parts, so they meet the lines of the text beside it.
        addDecorations(out, at, s.width, h, f.underline, f.overline, f.strike, f.hasColor, f.color);
    }

    // A reference only: the entity must outlive the setter.
    const MTextEntity& m_e;
    MTextContent m_content;
    std::vector<FormatMeasure> m_measures;
    std::vector<Line> m_lines;
    double m_descentRatio = 0.3;
    double m_bottom = 0.0, m_widest = 0.0;
    int m_column = 0, m_columns = 1;
};

}  // namespace

TextLayout layoutMText(const Document& document, const MTextEntity& text) {
    // Beyond sparing useless work, this keeps a zero height from wrap(), where the tab step would
    // be a divisor of zero.
    if (!(text.height > 0) || !std::isfinite(text.height))
        return {};
    return MTextSetter(document, text).run();
}

}  // namespace cad
