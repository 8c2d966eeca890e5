#pragma once

#include <QFont>
#include <QStringView>

namespace cad {

// How far each character of a font advances, kerned pair by pair as Qt's layout kerns them,
// and where its ink lies: read from the font once per program and kept, so that measuring a
// text costs a look-up per character. Sizes are in ems of the font (its pixel size), y up.
// Without a GUI application there are no fonts to read; the measures are then estimates of
// the widths of Latin and Hangul glyphs.
class FontMeasure {
public:
    struct Extent {
        double advance = 0.0;
        // The ink's box; empty (left > right) for blanks only.
        double left = 0.0, right = -1.0, bottom = 0.0, top = 0.0;
        bool hasInk() const { return left <= right; }
    };

    // The measure of a font's families, weight and style; its size does not count.
    static FontMeasure& of(const QFont& font);

    double capHeight() const { return m_capHeight; }
    double xHeight() const { return m_xHeight; }
    double descent() const { return m_descent; }  // how far descenders reach below the line

    // A run of characters: its advance and ink. `tracking` stretches each advance (MTEXT's
    // \T), which leaves the glyphs as they are.
    Extent measure(QStringView text, double tracking = 1.0);
    double advance(QStringView text) { return measure(text).advance; }

    ~FontMeasure();

private:
    struct Glyph;
    struct Page;
    explicit FontMeasure(const QFont& font);
    const Glyph& glyph(char16_t c);
    double kerning(char16_t first, char16_t second);

    QFont m_font;  // at the pixel size the measures are read at
    bool m_real = false;
    double m_capHeight = 0.72, m_xHeight = 0.5, m_descent = 0.22;
    struct Tables;
    Tables* m_tables;
};

}  // namespace cad
