/*
 * Turns text into placed glyphs for a PDF and embeds the faces they come from. Text is placed
 * character by character with cached glyphs and measured kerning, or through Qt's layout when it
 * needs shaping; either way positions are in ems, independent of font size. Placing a text marks
 * its glyphs on their faces, and asking for a face's object number reserves it in the file.
 * Writing the faces comes last: each one with a number is cut down to its marked glyphs, so a
 * glyph marked later would be absent.
 */
#include "cadeditor/output/PdfFonts.h"

#include <cmath>
#include <functional>

#include <QGlyphRun>
#include <QMutex>
#include <QPainterPath>
#include <QTextLayout>

#include "cadeditor/output/PdfFile.h"

namespace cad::pdf {

namespace {

// A read outside the table gives 0, so an absent or short table yields zeros, which faceFor then
// tests for.
quint32 be16(const QByteArray& t, qsizetype at) {
    if (at < 0 || at + 2 > t.size())
        return 0;
    return (quint32(uchar(t[at])) << 8) | uchar(t[at + 1]);
}

int be16s(const QByteArray& t, qsizetype at) {
    return static_cast<int16_t>(static_cast<uint16_t>(be16(t, at)));
}

quint32 be32(const QByteArray& t, qsizetype at) {
    return (be16(t, at) << 16) | be16(t, at + 2);
}

void put16(QByteArray& t, qsizetype at, quint32 v) {
    if (at >= 0 && at + 2 <= t.size()) {
        t[at] = char(v >> 8);
        t[at + 1] = char(v);
    }
}

void append32(QByteArray& t, quint32 v) {
    t += char(v >> 24);
    t += char(v >> 16);
    t += char(v >> 8);
    t += char(v);
}

void append16(QByteArray& t, quint32 v) {
    t += char(v >> 8);
    t += char(v);
}

// Sums the table as big-endian 32-bit words with wrap-around, filling up the last word with zero
// bytes: 00 01 00 00 01 gives 0x00010000 + 0x01000000 = 0x01010000. Padding a table to four bytes
// therefore leaves its checksum the same.
quint32 checksum(const QByteArray& t) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? uchar(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Characters laid out one by one: scripts without contextual forms, no marks to place, no
// joiners, no right-to-left runs, no conjoining jamo.
bool needsShaping(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x0300)
            continue;
        // A surrogate is half a character, and the unshaped path in layout looks up one UTF-16
        // unit at a time, so such text has to be shaped.
        if (c.isSurrogate() || (u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
            (u >= 0xD7B0 && u <= 0xD7FF))
            return true;
        switch (c.category()) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Other_Format:
                return true;
            default:
                break;
        }
        switch (c.script()) {
            case QChar::Script_Common:
            case QChar::Script_Latin:
            case QChar::Script_Greek:
            case QChar::Script_Cyrillic:
            case QChar::Script_Hangul:
            case QChar::Script_Han:
            case QChar::Script_Hiragana:
            case QChar::Script_Katakana:
            case QChar::Script_Bopomofo:
                break;
            default:
                return true;
        }
    }
    return false;
}

// The glyph runs of one line of text; y is the baseline.
QList<QGlyphRun> lineRuns(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        // Moving the line up by its ascent puts the baseline at y = 0, so glyph positions come out
        // relative to it.
        line.setPosition(QPointF(0, -line.ascent()));
    }
    layout.endLayout();
    return layout.glyphRuns();
}

}  // namespace

// The tables of a face, read once for the program: a large font's are megabytes.
struct FaceTables {
    QByteArray head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep, os2;
};

std::shared_ptr<const FaceTables> tablesOf(const QString& key, const QRawFont& raw) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const FaceTables>> cache;
    const QMutexLocker lock(&mutex);
    auto& tables = cache[key];
    if (!tables) {
        auto read = std::make_shared<FaceTables>();
        read->head = raw.fontTable("head");
        read->hhea = raw.fontTable("hhea");
        read->maxp = raw.fontTable("maxp");
        read->loca = raw.fontTable("loca");
        read->glyf = raw.fontTable("glyf");
        read->hmtx = raw.fontTable("hmtx");
        read->cvt = raw.fontTable("cvt ");
        read->fpgm = raw.fontTable("fpgm");
        read->prep = raw.fontTable("prep");
        read->os2 = raw.fontTable("OS/2");
        tables = std::move(read);
    }
    return tables;
}

// One font face as the file embeds it, with values parsed from its tables and a record of the
// glyphs drawn. The used and unicode arrays are sized to glyphCount in faceFor, so a glyph index
// must be checked against that count first.
struct PdfFonts::Face {
    QRawFont raw;
    QByteArray name;
    bool embeddable = false;
    int unitsPerEm = 1000;
    quint32 glyphCount = 0, hMetrics = 0;
    bool longLoca = false;
    bool fromOutlines = false;  // no TrueType glyphs: built from the face's outlines
    std::shared_ptr<const FaceTables> tables;
    // Shared with the tables, which stay as they were read.
    QByteArray head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep, os2;
    std::vector<uint8_t> used;
    std::vector<char32_t> unicode;  // the first character each glyph stood for
    // Stays 0 until objectNumber is called for the face; writeAll passes over faces left at 0.
    int object = 0;

    quint32 glyphStart(quint32 g) const {
        // The short form stores half the offset, as glyphs start on even bytes: an entry of 0x0010
        // means byte 32.
        return longLoca ? be32(loca, g * 4) : be16(loca, g * 2) * 2;
    }
    // The bytes of a glyph's outline in glyf; empty where the tables disagree.
    std::pair<quint32, quint32> glyphRange(quint32 g) const {
        if (g >= glyphCount)
            return {0, 0};
        const quint32 a = glyphStart(g), b = glyphStart(g + 1);
        if (b < a || b > static_cast<quint32>(glyf.size()))
            return {0, 0};
        return {a, b};
    }
    double advance(quint32 g) const {
        if (hMetrics == 0)
            return 0;
        // hmtx lists advances for the first hMetrics glyphs only, and the glyphs after them share
        // the last one. With 2048 units per em, a stored 1024 gives 0.5 em.
        const quint32 i = std::min(g, hMetrics - 1);
        return be16(hmtx, i * 4) / double(unitsPerEm);
    }
};

PdfFonts::PdfFonts() = default;
PdfFonts::~PdfFonts() = default;

// Gives the index of a face, registering it on first sight. The key has no size in it, so a face
// met at 12 pixels and again at 1000 is one entry.
int PdfFonts::faceFor(const QRawFont& raw) {
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
                        QString::number(raw.weight()) + QLatin1Char('|') +
                        QString::number(int(raw.style()));
    if (auto it = m_faceIndex.constFind(key); it != m_faceIndex.constEnd())
        return *it;
    auto face = std::make_unique<Face>();
    face->raw = raw;
    face->tables = tablesOf(key, raw);
    const FaceTables& t = *face->tables;
    face->head = t.head;
    face->hhea = t.hhea;
    face->maxp = t.maxp;
    face->loca = t.loca;
    face->glyf = t.glyf;
    face->hmtx = t.hmtx;
    face->cvt = t.cvt;
    face->fpgm = t.fpgm;
    face->prep = t.prep;
    face->os2 = t.os2;
    // 16 is the smallest value TrueType allows; the floor also keeps a face without a head table
    // from causing a division by zero.
    face->unitsPerEm = std::max<int>(16, be16(face->head, 18));
    face->longLoca = be16s(face->head, 50) == 1;
    face->glyphCount = be16(face->maxp, 4);
    face->hMetrics = std::min<quint32>(be16(face->hhea, 34), face->hmtx.size() / 4);
    const quint32 fsType = be16(face->os2, 8);
    // Embedding rights from OS/2: a low nibble of 2 is a restricted licence and bit 0x0200 permits
    // bitmaps only, so both rule out embedding. A face without that table reads as 0 and counts as
    // allowed.
    const bool licensed = (fsType & 0x000F) != 2 && !(fsType & 0x0200);
    const bool metrics = face->head.size() >= 54 && face->hhea.size() >= 36 && face->hMetrics > 0 &&
                         face->glyphCount > 0;
    // Outlines of another kind (CFF) become TrueType glyphs, as Qt's writer made them.
    face->fromOutlines = face->glyf.isEmpty();
    // loca has one entry more than there are glyphs, since each glyph ends where the next begins:
    // 100 glyphs in the short form need 202 bytes.
    face->embeddable = licensed && metrics &&
                       (face->fromOutlines || face->loca.size() >= qsizetype(face->glyphCount + 1) *
                                                                       (face->longLoca ? 4 : 2));
    face->used.assign(face->glyphCount, 0);
    face->unicode.assign(face->glyphCount, 0);
    QByteArray name = nameFrom(raw.familyName());
    const QByteArray style = nameFrom(raw.styleName());
    // nameFrom gives Font for a style with no usable letters, which adds nothing here. A family
    // Some Sans in Bold becomes SomeSans-Bold.
    if (!style.isEmpty() && style != "Regular" && style != "Font")
        name += "-" + style;
    face->name = name;
    m_faces.push_back(std::move(face));
    const int index = static_cast<int>(m_faces.size() - 1);
    m_faceIndex.insert(key, index);
    return index;
}

// Finds the cache of glyphs and pairs for a font. The key omits the size, because glyph indices
// and kernings in ems do not depend on it. A font equal to the last one skips building the key.
PdfFonts::FontChars& PdfFonts::charsFor(const QFont& font) {
    if (m_lastChars && font == m_lastFont)
        return *m_lastChars;
    const QString key = font.families().join(QLatin1Char(',')) + QLatin1Char('|') + font.family() +
                        QLatin1Char('|') + QString::number(font.weight()) + QLatin1Char('|') +
                        QString::number(int(font.style())) + QLatin1Char('|') +
                        QString::number(font.stretch()) + QLatin1Char('|') +
                        QString::number(int(font.styleStrategy()));
    auto& chars = m_chars[key];
    if (!chars) {
        chars = std::make_shared<FontChars>();
        chars->key = key;
    }
    m_lastFont = font;
    m_lastChars = chars;
    return *chars;
}

// The glyph Qt's layout gives the character alone: the font's own face where it holds the
// character, as Qt takes it first, or whichever face the layout falls back to.
PdfFonts::CharGlyph PdfFonts::resolve(FontChars& chars, const QFont& font, char16_t c) {
    if (!chars.primaryKnown) {
        chars.primary = QRawFont::fromFont(font);
        chars.primaryFace = chars.primary.isValid() ? faceFor(chars.primary) : -1;
        chars.primaryKnown = true;
    }
    const QChar character(c);
    if (chars.primaryFace >= 0 && !character.isSpace() && character.isPrint() &&
        chars.primary.supportsCharacter(character)) {
        const QList<quint32> glyphs = chars.primary.glyphIndexesForString(QString(character));
        // Glyph 0 is .notdef, so it counts as not found and the layout below gets to choose a
        // fallback face.
        if (glyphs.size() == 1 && glyphs.front() != 0)
            return {chars.primaryFace, glyphs.front()};
    }
    for (const QGlyphRun& run : lineRuns(font, QString(QChar(c)))) {
        if (run.glyphIndexes().isEmpty())
            continue;
        return {faceFor(run.rawFont()), run.glyphIndexes().front()};
    }
    // -2 means that no run gave a glyph. It differs from the -1 that layout takes as not yet
    // resolved, so the search is not repeated for this character.
    return {-2, 0};
}

namespace {

// Kana, Hangul and ideographs are set on their ems: pairs of them are not measured (CJK fonts
// kern them only in features Qt's layout leaves off), which keeps a page of Korean from
// laying out every pair of syllables it holds.
bool setOnEm(char16_t c) {
    // CJK punctuation such as U+3001 and full-width forms such as U+FF21 lie outside these ranges,
    // so a pair of those is still measured.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

// Pairs measured by any export of the program, by font: the next export finds them.
struct MeasuredPairs {
    QMutex mutex;
    QHash<QString, QHash<quint32, float>> byFont;
};

MeasuredPairs& measuredPairs() {
    static MeasuredPairs pairs;
    return pairs;
}

}  // namespace

// Kerning between two characters in ems, negative when they move together. It looks in the font's
// own cache, which takes no lock, then in the program-wide one, and only then lays out the pair.
// Each result is kept in the first cache. The key packs both characters: A and V give 0x00410056.
float PdfFonts::kerning(FontChars& chars, const QFont& font, char16_t first, char16_t second) {
    const quint32 key = (quint32(first) << 16) | second;
    if (auto it = chars.pairs.find(key); it != chars.pairs.end())
        return it->second;
    if (setOnEm(first) || setOnEm(second)) {
        chars.pairs.emplace(key, 0.0f);
        return 0;
    }
    MeasuredPairs& measured = measuredPairs();
    {
        // The lock covers the lookup alone and is released before the pair is laid out, so two
        // threads may measure the same pair and each store it under the same key.
        const QMutexLocker lock(&measured.mutex);
        const auto& known = measured.byFont[chars.key];
        if (auto it = known.constFind(key); it != known.constEnd()) {
            chars.pairs.emplace(key, *it);
            return *it;
        }
    }
    // Laid out large, the pair's second glyph stands where the first one's advance and the
    // kerning between them put it.
    QFont large = font;
    large.setPixelSize(1000);
    float kern = 0;
    const QList<QGlyphRun> runs = lineRuns(large, QString(QChar(first)) + QChar(second));
    // A ligature or a fallback to another face breaks the pattern of one run with two glyphs, and
    // the kerning stays 0.
    if (runs.size() == 1 && runs.front().glyphIndexes().size() == 2) {
        const QGlyphRun& run = runs.front();
        const int face = faceFor(run.rawFont());
        const double size = run.rawFont().pixelSize() > 0 ? run.rawFont().pixelSize() : 1000;
        // With positions 0 and 580 at 1000 pixels, moved is 0.58; an advance of 0.62 em then
        // leaves a kerning of -0.04.
        const double moved = (run.positions()[1].x() - run.positions()[0].x()) / size;
        kern = static_cast<float>(moved - m_faces[face]->advance(run.glyphIndexes()[0]));
        if (std::abs(kern) < 1e-4f)
            kern = 0;
    }
    chars.pairs.emplace(key, kern);
    const QMutexLocker lock(&measured.mutex);
    measured.byFont[chars.key].insert(key, kern);
    return kern;
}

// Appends the glyphs of Qt's layout, with positions divided back to ems. On false, the list may
// already hold glyphs of earlier runs, but none has been marked as used; layout does that only
// after success.
bool PdfFonts::shaped(const QFont& font, const QString& text, std::vector<PlacedGlyph>* glyphs) {
    // Laid out large, where hinting does not round the positions.
    QFont large = font;
    large.setPixelSize(1000);
    for (const QGlyphRun& run : lineRuns(large, text)) {
        const int face = faceFor(run.rawFont());
        if (!m_faces[face]->embeddable)
            return false;
        const double size = run.rawFont().pixelSize() > 0 ? run.rawFont().pixelSize() : 1000;
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            glyphs->push_back({face, indexes[i], positions[i].x() / size, positions[i].y() / size});
    }
    return true;
}

// Places a text and records its glyphs for embedding. False means that a face it needs cannot be
// embedded; the list may then be partly filled, and no glyph has been marked. actualText reports
// that the text was shaped, so its glyphs need not match its characters one to one.
bool PdfFonts::layout(const QFont& font, const QString& text, std::vector<PlacedGlyph>* glyphs,
                      bool* actualText) {
    glyphs->clear();
    *actualText = needsShaping(text);
    if (*actualText) {
        if (!shaped(font, text, glyphs))
            return false;
        // No characters are passed, because shaping may merge or reorder them and no single one
        // surely belongs to a glyph.
        for (const PlacedGlyph& g : *glyphs)
            use(g.face, g.glyph, {});
        return true;
    }
    FontChars& chars = charsFor(font);
    double x = 0;
    char16_t previous = 0;
    int previousFace = -1;
    for (QChar c : text) {
        CharGlyph& cg = chars.chars[c.unicode()];
        if (cg.face == -1)
            cg = resolve(chars, font, c.unicode());
        if (cg.face < 0)
            continue;
        // This refers to the face itself, not to its slot in m_faces, so it survives kerning below
        // registering another face and growing the list.
        const Face& face = *m_faces[cg.face];
        if (!face.embeddable)
            return false;
        // Only neighbours of one face are kerned. For A and V with advances of 0.6 and a kerning
        // of -0.05, A stands at 0, V at 0.55, and x ends at 1.15. A character without a glyph
        // leaves previous alone, so the characters around it are kerned with each other.
        if (cg.face == previousFace)
            x += kerning(chars, font, previous, c.unicode());
        glyphs->push_back({cg.face, cg.glyph, x, 0});
        x += face.advance(cg.glyph);
        previous = c.unicode();
        previousFace = cg.face;
    }
    // Only once the whole text can be shown: marked with the characters they stand for.
    for (QChar c : text) {
        const CharGlyph& cg = chars.chars[c.unicode()];
        if (cg.face < 0)
            continue;
        Face& face = *m_faces[cg.face];
        if (cg.glyph < face.glyphCount) {
            face.used[cg.glyph] = 1;
            // The first character wins where several share a glyph, as a space and a no-break
            // space may, since the Unicode map has one entry per glyph.
            if (!face.unicode[cg.glyph])
                face.unicode[cg.glyph] = c.unicode();
        }
    }
    return true;
}

double PdfFonts::advance(int face, quint32 glyph) const {
    return m_faces[face]->advance(glyph);
}

// Marks a glyph as drawn so that writeAll keeps it. Only the first code point of characters is
// recorded, and an empty string records none; an index beyond the face's count is ignored.
void PdfFonts::use(int face, quint32 glyph, const QString& characters) {
    Face& f = *m_faces[face];
    if (glyph >= f.glyphCount)
        return;
    f.used[glyph] = 1;
    if (!characters.isEmpty() && !f.unicode[glyph])
        f.unicode[glyph] = characters.toUcs4().value(0);
}

int PdfFonts::objectNumber(int face, PdfFile& file) {
    Face& f = *m_faces[face];
    // Reserved on first request, so the font can be referred to before it is written.
    // PdfFile::finish fails if a reserved number is never written, so writeAll has to run in
    // between.
    if (!f.object)
        f.object = file.reserve();
    return f.object;
}

namespace {

// A TrueType program with the glyphs kept and every other glyph empty: glyph indices stay
// as they are, so the font's CIDs are its glyph indices (Identity).
QByteArray subsetProgram(const QByteArray& head, const QByteArray& hhea, const QByteArray& maxp,
                         const QByteArray& glyfIn, const QByteArray& hmtxIn, const QByteArray& cvt,
                         const QByteArray& fpgm, const QByteArray& prep,
                         const std::vector<uint8_t>& keep, quint32 hMetrics,
                         const std::function<std::pair<quint32, quint32>(quint32)>& range) {
    const quint32 count = static_cast<quint32>(keep.size());
    QByteArray glyf, loca;
    for (quint32 g = 0; g < count; ++g) {
        // Written for dropped glyphs too: a glyph whose entry equals the next one's is empty,
        // which keeps its index without an outline.
        append32(loca, static_cast<quint32>(glyf.size()));
        if (!keep[g])
            continue;
        const auto [a, b] = range(g);
        glyf += glyfIn.mid(a, b - a);
        // The padding falls inside the glyph's range, after its data, and keeps the next offset a
        // multiple of four.
        while (glyf.size() % 4)
            glyf += '\0';
    }
    append32(loca, static_cast<quint32>(glyf.size()));
    QByteArray newHead = head;
    put16(newHead, 50, 1);                                    // long offsets in loca
    newHead[8] = newHead[9] = newHead[10] = newHead[11] = 0;  // checkSumAdjustment
    QByteArray hmtx = hmtxIn;
    for (quint32 g = 0; g < count; ++g) {
        if (keep[g])
            continue;
        const qsizetype at = g < hMetrics ? g * 4 : hMetrics * 4 + (g - hMetrics) * 2;
        const int width = g < hMetrics ? 4 : 2;
        for (int k = 0; k < width && at + k < hmtx.size(); ++k)
            hmtx[at + k] = 0;
    }
    // The table directory has to be sorted by tag, and this list already is. Empty tables are left
    // out, as cvt, fpgm and prep are for a face built from outlines.
    const std::vector<std::pair<const char*, const QByteArray*>> tables = {
        {"cvt ", &cvt},  {"fpgm", &fpgm}, {"glyf", &glyf}, {"head", &newHead}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"prep", &prep}};
    int n = 0;
    for (const auto& t : tables)
        n += !t.second->isEmpty();
    int power = 1, log = 0;
    // The header's search fields come from the largest power of two not above n: nine tables give
    // power 8 and log 3, so 128, 3 and 16 are written.
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, n);
    append16(out, power * 16);
    append16(out, log);
    append16(out, n * 16 - power * 16);
    // Table data begins after the 12-byte header and 16 bytes a table, at 156 for nine tables, so
    // n has to count exactly the tables written below.
    quint32 offset = 12 + 16 * n;
    QByteArray body;
    for (const auto& [tag, data] : tables) {
        if (data->isEmpty())
            continue;
        out.append(tag, 4);
        append32(out, checksum(*data));
        append32(out, offset + static_cast<quint32>(body.size()));
        append32(out, static_cast<quint32>(data->size()));
        body += *data;
        while (body.size() % 4)
            body += '\0';
    }
    return out + body;
}

// TrueType glyphs drawn from a face's outlines: cubic curves split in two and each half
// taken as a quadratic one, in the face's units.
struct TrueTypeGlyphs {
    QByteArray glyf;
    std::vector<std::pair<quint32, quint32>> ranges;
    int maxPoints = 0, maxContours = 0;

    std::pair<quint32, quint32> range(quint32 g) const {
        return g < ranges.size() ? ranges[g] : std::pair<quint32, quint32>(0, 0);
    }
    // A version 1.0 maxp, which TrueType glyphs need.
    QByteArray maxp(quint32 glyphCount) const {
        QByteArray t;
        append32(t, 0x00010000);
        append16(t, glyphCount);
        append16(t, static_cast<quint32>(maxPoints));
        append16(t, static_cast<quint32>(maxContours));
        // The limits for composites and instructions are 0, as these glyphs have neither; the 2 is
        // the number of zones. The eleven values bring the table to its full 32 bytes.
        for (quint32 v : {0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u})
            append16(t, v);
        return t;
    }
};

TrueTypeGlyphs trueTypeGlyphs(QRawFont raw, int unitsPerEm, const std::vector<uint8_t>& keep) {
    TrueTypeGlyphs out;
    out.ranges.assign(keep.size(), {0, 0});
    // At a pixel size equal to the units per em, path coordinates come out directly in font units.
    // raw is a copy, so the caller's face keeps its size.
    raw.setPixelSize(unitsPerEm);
    struct Point {
        int x, y;
        bool on;
    };
    for (quint32 g = 0; g < keep.size(); ++g) {
        if (!keep[g])
            continue;
        const QPainterPath path = raw.pathForGlyph(g);
        std::vector<std::vector<Point>> contours;
        auto add = [&](QPointF p, bool on) {
            // Qt's y axis points down and TrueType's points up, hence the sign.
            contours.back().push_back({qRound(p.x()), qRound(-p.y()), on});
        };
        QPointF last;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            const QPointF p(e.x, e.y);
            if (e.type == QPainterPath::MoveToElement) {
                contours.emplace_back();
                add(p, true);
            } else if (contours.empty()) {
                continue;
            } else if (e.type == QPainterPath::LineToElement) {
                add(p, true);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
                const QPointF c1 = p, c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y),
                              end(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
                // de Casteljau at one half, then each half's quadratic control point.
                const QPointF a = (last + c1) / 2, b = (c1 + c2) / 2, c = (c2 + end) / 2;
                const QPointF ab = (a + b) / 2, bc = (b + c) / 2, mid = (ab + bc) / 2;
                // A cubic half P0 P1 P2 P3 gets the quadratic control point (3(P1 + P2) - P0 - P3)
                // / 4. On one axis, a curve 0, 0, 80, 80 has its middle at 40 and gets the
                // controls 5 and 75.
                add((3 * (a + ab) - last - mid) / 4, false);
                add(mid, true);
                add((3 * (bc + c) - mid - end) / 4, false);
                add(end, true);
                i += 2;
                last = end;
                // last already holds the curve's end; falling through would set it to the first
                // control point.
                continue;
            }
            last = p;
        }
        QByteArray glyph;
        int points = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        bool first = true;
        for (auto& contour : contours) {
            if (contour.size() > 1 && contour.back().on && contour.back().x == contour.front().x &&
                contour.back().y == contour.front().y)
                contour.pop_back();  // contours close by themselves
            for (const Point& p : contour) {
                xMin = first ? p.x : std::min(xMin, p.x);
                yMin = first ? p.y : std::min(yMin, p.y);
                xMax = first ? p.x : std::max(xMax, p.x);
                yMax = first ? p.y : std::max(yMax, p.y);
                first = false;
            }
        }
        std::erase_if(contours, [](const std::vector<Point>& c) { return c.size() < 2; });
        const quint32 start = static_cast<quint32>(out.glyf.size());
        // A glyph without contours, such as a space, adds no bytes, and its range starts and ends
        // at the same offset.
        if (!contours.empty()) {
            append16(glyph, static_cast<quint32>(contours.size()));
            for (int v : {xMin, yMin, xMax, yMax})
                append16(glyph, static_cast<quint32>(v) & 0xFFFF);
            for (const auto& contour : contours) {
                points += static_cast<int>(contour.size());
                // A contour is given by the running index of its last point: contours of 4 and 3
                // points write 3 and 6.
                append16(glyph, static_cast<quint32>(points - 1));
            }
            append16(glyph, 0);  // no instructions
            // Only the on-curve bit is ever set, which makes each coordinate below a two-byte
            // difference.
            for (const auto& contour : contours)
                for (const Point& p : contour)
                    glyph += char(p.on ? 1 : 0);
            int x = 0, y = 0;
            for (const auto& contour : contours)
                for (const Point& p : contour) {
                    // Differences run on across contours, starting from 0. A step from 100 to 60
                    // is -40, stored as 0xFFD8.
                    append16(glyph, static_cast<quint32>(p.x - x) & 0xFFFF);
                    x = p.x;
                }
            for (const auto& contour : contours)
                for (const Point& p : contour) {
                    append16(glyph, static_cast<quint32>(p.y - y) & 0xFFFF);
                    y = p.y;
                }
            out.maxPoints = std::max(out.maxPoints, points);
            out.maxContours = std::max(out.maxContours, static_cast<int>(contours.size()));
        }
        out.glyf += glyph;
        out.ranges[g] = {start, static_cast<quint32>(out.glyf.size())};
    }
    return out;
}

QByteArray hex4(quint32 v) {
    return QByteArray::number(v | 0x10000, 16).right(4).toUpper();
}

// Counts in base 26 with six letters, the prefix a subset's font name carries: face 0 gives AAAAAA
// and face 27 gives AAAABB. Distinct indices keep two faces of the same name apart in one file.
QByteArray subsetTag(int index) {
    QByteArray tag(6, 'A');
    for (int i = 5; i >= 0 && index > 0; --i, index /= 26)
        tag[i] = char('A' + index % 26);
    return tag;
}

}  // namespace

// Writes each face whose number was asked for: finds the glyphs to keep, builds the program, then
// writes the objects that lead from the reserved number to it. It belongs after the last layout
// and before PdfFile::finish, which also writes out the streams still queued here.
void PdfFonts::writeAll(PdfFile& file) {
    for (size_t index = 0; index < m_faces.size(); ++index) {
        Face& f = *m_faces[index];
        if (!f.object)
            continue;
        std::vector<uint8_t> keep = f.used;
        keep[0] = 1;  // .notdef
        // Composite glyphs bring their components.
        for (bool grew = true; grew;) {
            // Passes repeat until nothing is added, since a component may itself be composite and
            // lie at a lower index than the glyph using it.
            grew = false;
            for (quint32 g = 0; g < f.glyphCount; ++g) {
                if (!keep[g])
                    continue;
                const auto [a, b] = f.glyphRange(g);
                // A negative contour count marks a composite. Ranges shorter than the 10-byte
                // glyph header are passed over, which also covers faces built from outlines, whose
                // glyf is empty.
                if (b - a < 10 || be16s(f.glyf, a) >= 0)
                    continue;
                quint32 at = a + 10;
                // flags starts with the more-components bit set so that the first record is read;
                // b bounds the walk should no record clear it.
                for (quint32 flags = 0x20; (flags & 0x20) && at + 4 <= b;) {
                    flags = be16(f.glyf, at);
                    const quint32 component = be16(f.glyf, at + 2);
                    if (component < f.glyphCount && !keep[component]) {
                        keep[component] = 1;
                        grew = true;
                    }
                    // A record is 4 bytes of flags and index, two arguments as words or bytes,
                    // then 0, 2, 4 or 8 bytes of scaling. Flags 0x23 mean word arguments, no
                    // scaling and more to come, so at moves on by 8.
                    at += 4 + ((flags & 1) ? 4 : 2);
                    at += (flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
                }
            }
        }
        QByteArray program;
        if (f.fromOutlines) {
            const TrueTypeGlyphs glyphs = trueTypeGlyphs(f.raw, f.unitsPerEm, keep);
            program = subsetProgram(f.head, f.hhea, glyphs.maxp(f.glyphCount), glyphs.glyf, f.hmtx,
                                    {}, {}, {}, keep, f.hMetrics,
                                    [&glyphs](quint32 g) { return glyphs.range(g); });
        } else {
            program = subsetProgram(f.head, f.hhea, f.maxp, f.glyf, f.hmtx, f.cvt, f.fpgm, f.prep,
                                    keep, f.hMetrics, [&f](quint32 g) { return f.glyphRange(g); });
        }
        const QByteArray fontName = "/" + subsetTag(int(index)) + "+" + f.name;
        const int programObject = file.reserve(), descriptor = file.reserve(),
                  cidFont = file.reserve(), toUnicode = file.reserve();
        file.writeStream(programObject, "/Length1 " + QByteArray::number(program.size()),
                         program.toStdString());
        const double em = 1000.0 / f.unitsPerEm;
        // PDF font metrics are in thousandths of an em: with 2048 units per em, an ascent of 1854
        // becomes 905.
        auto scaled = [em](int v) { return QByteArray::number(qRound(v * em)); };
        const int ascent = be16s(f.hhea, 4), descent = be16s(f.hhea, 6);
        // OS/2 holds a cap height from version 2 on, at bytes 88 and 89; otherwise the ascent
        // takes its place.
        const int capHeight = be16(f.os2, 0) >= 2 && f.os2.size() >= 90 ? be16s(f.os2, 88) : ascent;
        file.writeObject(descriptor,
                         "<</Type/FontDescriptor/FontName" + fontName + "/Flags 4/FontBBox[" +
                             scaled(be16s(f.head, 36)) + " " + scaled(be16s(f.head, 38)) + " " +
                             scaled(be16s(f.head, 40)) + " " + scaled(be16s(f.head, 42)) +
                             "]/ItalicAngle 0/Ascent " + scaled(ascent) + "/Descent " +
                             scaled(descent) + "/CapHeight " + scaled(capHeight) +
                             "/StemV 80/FontFile2 " + QByteArray::number(programObject) + " 0 R>>");
        QByteArray widths = "[";
        for (quint32 g = 0; g < f.glyphCount; ++g) {
            if (!keep[g])
                continue;
            // One entry covers a run of consecutive glyphs: kept glyphs 0, 5 and 6 might give
            // [0[500]5[600 620]]. The inner loop stops at a glyph not kept, so the outer step past
            // it loses nothing.
            widths += QByteArray::number(g) + "[";
            for (bool first = true; g < f.glyphCount && keep[g]; ++g, first = false)
                widths += (first ? "" : " ") + QByteArray::number(qRound(f.advance(g) * 1000));
            widths += "]";
        }
        widths += "]";
        file.writeObject(
            cidFont, "<</Type/Font/Subtype/CIDFontType2/BaseFont" + fontName +
                         "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                         "/FontDescriptor " +
                         QByteArray::number(descriptor) + " 0 R/CIDToGIDMap/Identity/W " + widths +
                         ">>");
        QByteArray map;
        std::vector<QByteArray> entries;
        for (quint32 g = 0; g < f.glyphCount; ++g) {
            const char32_t u = f.unicode[g];
            if (!u)
                continue;
            QByteArray utf16;
            // Beyond U+FFFF the character is written as a surrogate pair: U+1F600 gives D83D and
            // DE00.
            if (u > 0xFFFF)
                utf16 =
                    hex4(0xD800 + ((u - 0x10000) >> 10)) + hex4(0xDC00 + ((u - 0x10000) & 0x3FF));
            else
                utf16 = hex4(u);
            entries.push_back("<" + hex4(g) + "><" + utf16 + ">\n");
        }
        map =
            "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
            "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        // A bfchar block may hold at most 100 entries, so 250 are written as 100, 100 and 50.
        for (size_t i = 0; i < entries.size(); i += 100) {
            const size_t n = std::min<size_t>(100, entries.size() - i);
            map += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
            for (size_t k = 0; k < n; ++k)
                map += entries[i + k];
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        file.writeStream(toUnicode, {}, map.toStdString());
        // Identity-H makes each two-byte code in the text a glyph index, which is why the subset
        // must keep its indices. This object takes the number objectNumber gave out.
        file.writeObject(f.object, "<</Type/Font/Subtype/Type0/BaseFont" + fontName +
                                       "/Encoding/Identity-H/DescendantFonts[" +
                                       QByteArray::number(cidFont) + " 0 R]/ToUnicode " +
                                       QByteArray::number(toUnicode) + " 0 R>>");
    }
}

}  // namespace cad::pdf
