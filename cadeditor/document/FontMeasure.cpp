#include "cadeditor/document/FontMeasure.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>

namespace cad {

namespace {

// Read large, where the outlines' own proportions show rather than a grid's.
constexpr int kReadSize = 1000;

bool fontsAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Kana, Hangul and ideographs are set on their ems: pairs of them are not kerned by Qt's
// layout, and a page of Korean holds too many pairs to measure.
bool setOnEm(char16_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF);
}

QString keyOf(const QFont& font) {
    return font.families().join(QLatin1Char(',')) + QLatin1Char('|') +
           QString::number(font.weight()) + QLatin1Char('|') + QString::number(int(font.style()));
}

// Every measure of the program, and the lock that measuring and looking up go under: texts
// are measured on the painting thread and wherever extents are computed.
struct Registry {
    QMutex mutex;
    QHash<QString, FontMeasure*> measures;
    ~Registry() { qDeleteAll(measures); }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

struct FontMeasure::Glyph {
    float advance = 0, left = 0, right = -1, bottom = 0, top = 0;
    bool known = false;
};

struct FontMeasure::Page {
    std::array<Glyph, 256> glyphs;
};

struct FontMeasure::Tables {
    std::array<std::unique_ptr<Page>, 256> pages;
    // Pairs of ASCII characters, most of a drawing's, in a table of their own (NaN: not
    // measured yet); the others by their codes.
    std::unique_ptr<std::array<float, 128 * 128>> asciiPairs;
    std::unordered_map<quint32, float> pairs;
    std::unique_ptr<QFontMetricsF> metrics;
};

FontMeasure::FontMeasure(const QFont& font) : m_font(font), m_tables(new Tables) {
    m_font.setPixelSize(kReadSize);
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_real = fontsAvailable();
    if (!m_real)
        return;
    m_tables->metrics = std::make_unique<QFontMetricsF>(m_font);
    const QFontMetricsF& m = *m_tables->metrics;
    if (m.capHeight() > kReadSize / 10.0)
        m_capHeight = m.capHeight() / kReadSize;
    if (m.xHeight() > kReadSize / 20.0)
        m_xHeight = m.xHeight() / kReadSize;
    // The font's own descent often holds room for accents of the line below; the descenders'
    // ink is what a text's bottom alignment stands on.
    const QRectF descenders = m.tightBoundingRect(QStringLiteral("gjpqy"));
    if (descenders.bottom() > 0)
        m_descent = descenders.bottom() / kReadSize;
}

FontMeasure::~FontMeasure() {
    delete m_tables;
}

FontMeasure& FontMeasure::of(const QFont& font) {
    // Texts come in runs of one font: the last one found needs no key made again.
    thread_local QFont lastFont;
    thread_local FontMeasure* last = nullptr;
    if (last && font == lastFont)
        return *last;
    Registry& r = registry();
    const QString key = keyOf(font);
    const QMutexLocker lock(&r.mutex);
    FontMeasure*& measure = r.measures[key];
    if (!measure)
        measure = new FontMeasure(font);
    lastFont = font;
    last = measure;
    return *measure;
}

const FontMeasure::Glyph& FontMeasure::glyph(char16_t c) {
    std::unique_ptr<Page>& page = m_tables->pages[c >> 8];
    if (!page)
        page = std::make_unique<Page>();
    Glyph& g = page->glyphs[c & 0xFF];
    if (g.known)
        return g;
    g.known = true;
    const QChar character(c);
    if (!m_real) {
        // The estimate the drawing's extents were made with before fonts were read.
        const double width = c >= 0x1100 ? 1.1 : (c == u' ' ? 0.4 : 0.75);
        g.advance = static_cast<float>(width * m_capHeight);
        if (!character.isSpace()) {
            g.left = 0;
            g.right = g.advance;
            g.top = static_cast<float>(m_capHeight);
        }
        return g;
    }
    if (character.isSurrogate() || (c < 0x20 && c != u'\t'))
        return g;
    const QFontMetricsF& m = *m_tables->metrics;
    g.advance = static_cast<float>(m.horizontalAdvance(character) / kReadSize);
    if (!character.isSpace()) {
        const QRectF ink = m.boundingRect(character);
        if (ink.width() > 0 || ink.height() > 0) {
            g.left = static_cast<float>(ink.left() / kReadSize);
            g.right = static_cast<float>(ink.right() / kReadSize);
            g.top = static_cast<float>(-ink.top() / kReadSize);
            g.bottom = static_cast<float>(-ink.bottom() / kReadSize);
        }
    }
    return g;
}

double FontMeasure::kerning(char16_t first, char16_t second) {
    if (!m_real || setOnEm(first) || setOnEm(second) || first < 0x20 || second < 0x20)
        return 0;
    float* ascii = nullptr;
    if (first < 128 && second < 128) {
        if (!m_tables->asciiPairs) {
            m_tables->asciiPairs = std::make_unique<std::array<float, 128 * 128>>();
            m_tables->asciiPairs->fill(std::numeric_limits<float>::quiet_NaN());
        }
        ascii = &(*m_tables->asciiPairs)[first * 128 + second];
        if (!std::isnan(*ascii))
            return *ascii;
    }
    const quint32 key = (quint32(first) << 16) | second;
    if (!ascii)
        if (auto it = m_tables->pairs.find(key); it != m_tables->pairs.end())
            return it->second;
    const QString pair = QString(QChar(first)) + QChar(second);
    const double both = m_tables->metrics->horizontalAdvance(pair) / kReadSize;
    float kern = static_cast<float>(both - glyph(first).advance - glyph(second).advance);
    if (std::abs(kern) < 1e-4f)
        kern = 0;
    if (ascii)
        *ascii = kern;
    else
        m_tables->pairs.emplace(key, kern);
    return kern;
}

FontMeasure::Extent FontMeasure::measure(QStringView text, double tracking) {
    const QMutexLocker lock(&registry().mutex);
    Extent e;
    double x = 0;
    char16_t previous = 0;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        const Glyph& g = glyph(c);
        if (previous)
            x += kerning(previous, c);
        if (g.left <= g.right) {
            if (e.hasInk()) {
                e.left = std::min(e.left, x + g.left);
                e.right = std::max(e.right, x + g.right);
                e.bottom = std::min(e.bottom, double(g.bottom));
                e.top = std::max(e.top, double(g.top));
            } else {
                e.left = x + g.left;
                e.right = x + g.right;
                e.bottom = g.bottom;
                e.top = g.top;
            }
        }
        x += g.advance * tracking;
        previous = c;
    }
    e.advance = x;
    return e;
}

}  // namespace cad
