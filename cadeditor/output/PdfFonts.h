#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>

namespace cad::pdf {

class PdfFile;

// One glyph of a text as the page shows it: the face that holds it, its glyph index, and
// where it stands along the baseline (x) and off it (y, down), in ems of the font size.
struct PlacedGlyph {
    int face = -1;
    quint32 glyph = 0;
    double x = 0, y = 0;
};

// The faces the texts of a document use, each embedded at the end as a subset of its
// TrueType glyphs, or of TrueType glyphs made from its CFF outlines (a CID-keyed Type0 font
// with Identity-H and a ToUnicode map, so text stays text that readers can search and copy),
// and what each character of a font turns into.
class PdfFonts {
public:
    PdfFonts();
    ~PdfFonts();

    // The glyphs of a text in the font Qt would choose for each of its characters: one
    // character after another where the text needs no shaping (Latin, Greek, Cyrillic,
    // Hangul, Han, kana), kerned pair by pair as Qt's layout kerns them, through Qt's text
    // layout otherwise. False when a face cannot be embedded (its licence forbids it, or it
    // has no metrics to embed): the caller draws outlines.
    // `actualText` is set where glyphs do not map back to characters one by one.
    bool layout(const QFont& font, const QString& text, std::vector<PlacedGlyph>* glyphs,
                bool* actualText);
    // The advance of a glyph, in ems.
    double advance(int face, quint32 glyph) const;
    // Marks glyphs used, so the subset keeps them; with the characters they stand for.
    void use(int face, quint32 glyph, const QString& characters);
    int objectNumber(int face, PdfFile& file);  // reserved on first use
    // Writes every face used.
    void writeAll(PdfFile& file);

private:
    struct Face;
    struct CharGlyph {
        int face = -1;  // -2: resolved, no glyph (control characters)
        quint32 glyph = 0;
    };
    struct FontChars {
        QString key;  // of the font: families, weight, style
        std::vector<CharGlyph> chars = std::vector<CharGlyph>(0x10000);
        QRawFont primary;  // the face Qt tries first
        int primaryFace = -1;
        bool primaryKnown = false;
        // What Qt's layout moves the second of two characters by, in ems: kerning.
        std::unordered_map<quint32, float> pairs;
    };
    int faceFor(const QRawFont& raw);
    FontChars& charsFor(const QFont& font);
    CharGlyph resolve(FontChars& chars, const QFont& font, char16_t c);
    float kerning(FontChars& chars, const QFont& font, char16_t first, char16_t second);
    bool shaped(const QFont& font, const QString& text, std::vector<PlacedGlyph>* glyphs);

    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<QString, int> m_faceIndex;
    QHash<QString, std::shared_ptr<FontChars>> m_chars;
    QFont m_lastFont;
    std::shared_ptr<FontChars> m_lastChars;
};

}  // namespace cad::pdf
