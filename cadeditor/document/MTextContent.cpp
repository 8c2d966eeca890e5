/*
 * Turns the raw string of an MTEXT into paragraphs of words, spaces, tabs and stacks, in one pass
 * with a single cursor. Escapes change the current state, braces save and restore it, and all
 * shown text goes through character(), which decides where words begin and end. Formats are kept
 * in a list that items refer to by index: a change only marks the format dirty, and the next item
 * or paragraph adds it to the list. Malformed input is never refused; it is shown as text, skipped
 * or leaves the current value.
 */
#include "cadeditor/document/MTextContent.h"

#include <cmath>

#include "cadeditor/document/TextFonts.h"

namespace cad {

namespace {

// Ideographs and kana break anywhere; Hangul, like Latin, at blanks.
bool breaksAnywhere(char16_t c) {
    // Hangul syllables, from 0xAC00 on, lie outside these ranges and so gather into words as Latin
    // letters do.
    return (c >= 0x2E80 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
}

// The align field holds the letter given behind q, in lower case, and 0 as long as none was given.
// The values outlast their paragraph: the next ones start with them.
struct ParagraphProperties {
    char16_t align = 0;
    double indentFirst = 0.0, indentLeft = 0.0, indentRight = 0.0;
};

// What an opening brace saves and its closing brace brings back.
struct State {
    MTextFormat format;
    ParagraphProperties paragraph;
};

class Parser {
public:
    // The base format must be in the list before the first paragraph starts, since startParagraph
    // asks for the index of the last format. With it there, the list is never empty and index 0 is
    // the base. The raw string is held by reference and must outlive the parser.
    Parser(const QString& raw, const MTextFormat& base) : m_raw(raw), m_n(raw.size()) {
        m_state.format = base;
        m_content.formats.push_back(base);
        startParagraph(false);
    }

    MTextContent run() {
        while (m_i < m_n) {
            const QChar c = m_raw[m_i];
            // A backslash at the very end has no code behind it and falls through to the last
            // branch as an ordinary character.
            if (c == u'\\' && m_i + 1 < m_n) {
                ++m_i;
                escape(m_raw[m_i++].unicode());
            } else if (c == u'{') {
                ++m_i;
                m_stack.push_back(m_state);
            } else if (c == u'}') {
                ++m_i;
                // A closing brace without an opening one is dropped; an opening one that is never
                // closed just leaves its saved state unused.
                if (!m_stack.empty()) {
                    m_state = m_stack.back();
                    m_stack.pop_back();
                    // Only marked here, without ending the word: character() sees the mark and
                    // starts a new one.
                    m_formatDirty = true;
                }
            } else if (c == u'^' && m_i + 1 < m_n && caret(m_raw[m_i + 1].unicode())) {
                m_i += 2;
            } else if (c == u'%' && m_i + 2 < m_n && m_raw[m_i + 1] == u'%' &&
                       special(m_raw[m_i + 2].toLower().unicode())) {
                m_i += 3;
            } else {
                ++m_i;
                character(c.unicode());
            }
        }
        finishWord();
        // Moves the result out, so a parser can run only once.
        return std::move(m_content);
    }

private:
    // ^J, ^I and ^  as the DXF writes control characters and a caret.
    bool caret(char16_t next) {
        if (next == u' ') {
            character(u'^');
            return true;
        }
        if (next >= u'@' && next <= u'_') {
            character(static_cast<char16_t>(next - 64));
            return true;
        }
        return false;
    }

    // The caller passes the code in lower case. On false nothing has been added, and the caller
    // shows the percent sign as plain text.
    bool special(char16_t code) {
        switch (code) {
            case u'c':
                character(0x00D8);
                return true;
            case u'd':
                character(0x00B0);
                return true;
            case u'p':
                character(0x00B1);
                return true;
            case u'%':
                character(u'%');
                return true;
            default:
                return false;
        }
    }

    void character(char16_t c) {
        if (c == u'\n' || c == u'\r') {
            // The cursor already stands behind a carriage return read from the text, so a line
            // feed there belongs to the same break and is skipped.
            if (c == u'\r' && m_i < m_n && m_raw[m_i] == u'\n')
                ++m_i;
            newParagraph(false);
        } else if (c == u'\t') {
            addItem(MTextItem::Tab);
        } else if (c == u' ' || c < 0x20) {
            addItem(MTextItem::Space);
        } else if (breaksAnywhere(c)) {
            // An ideograph is a word of its own. "ab", an ideograph and "cd" in a row give three
            // words, and only the middle one allows a break before it.
            finishWord();
            MTextItem& item = addItem(MTextItem::Word);
            item.text = QChar(c);
            item.breakBefore = true;
        } else {
            // A word has one format, so a pending change ends it. In "{\H2;ab}cd" the brace leaves
            // the format dirty, and "cd" becomes a second word; its breakBefore is false, which
            // keeps it joined to "ab".
            if (m_formatDirty || !m_inWord)
                finishWord();
            if (!m_inWord) {
                MTextItem& item = addItem(MTextItem::Word);
                item.breakBefore = false;
                m_inWord = true;
                // Kept as an index, because adding items may move them in memory.
                m_wordIndex = paragraph().items.size() - 1;
            }
            paragraph().items[m_wordIndex].text += QChar(c);
        }
    }

    // The cursor is already behind the code letter, where argument() goes on reading. Case
    // matters: P starts a paragraph, p sets paragraph properties.
    void escape(char16_t code) {
        switch (code) {
            case u'P':
                newParagraph(false);
                return;
            case u'N':
                newParagraph(true);
                return;
            case u'X':  // the dimension line between the text above and below it
                newParagraph(false);
                return;
            case u'~': {
                MTextItem& item = addItem(MTextItem::Space);
                item.nonBreaking = true;
                return;
            }
            case u'\\':
            case u'{':
            case u'}':
                character(code);
                return;
            case u'L':
            case u'l':
                change([&](MTextFormat& f) { f.underline = code == u'L'; });
                return;
            case u'O':
            case u'o':
                change([&](MTextFormat& f) { f.overline = code == u'O'; });
                return;
            case u'K':
            case u'k':
                change([&](MTextFormat& f) { f.strike = code == u'K'; });
                return;
            case u'S':
                // Escapes are kept here so that stack() can tell an escaped divider from a real
                // one.
                stack(argument(true));
                return;
            case u'H':
            case u'W':
            case u'T': {
                const QString value = argument(false);
                change([&](MTextFormat& f) {
                    double& field = code == u'H'   ? f.height
                                    : code == u'W' ? f.widthFactor
                                                   : f.tracking;
                    field = valueOrFactor(value, field);
                });
                return;
            }
            case u'Q': {
                bool ok = false;
                const double angle = argument(false).toDouble(&ok);
                // An unreadable or infinite angle leaves the format untouched, so the word is not
                // split either.
                if (ok && std::isfinite(angle))
                    change([&](MTextFormat& f) { f.oblique = angle; });
                return;
            }
            case u'A': {
                const int align = argument(false).toInt();
                // Text that is no number reads as 0, and values outside 0 to 2 become 0 too.
                change([&](MTextFormat& f) { f.align = align >= 0 && align <= 2 ? align : 0; });
                return;
            }
            case u'C':
            case u'c': {
                bool ok = false;
                const qlonglong value = argument(false).toLongLong(&ok);
                if (!ok || value < 0)
                    return;
                change([&](MTextFormat& f) {
                    f.hasColor = true;
                    // Starts from a fresh colour, so that an index does not keep the true colour
                    // set before it, or the other way round.
                    f.color = EntityColor();
                    if (code == u'C') {
                        f.color.index = static_cast<int16_t>(value <= 256 ? value : 7);
                    } else {
                        // Blue in the high byte, red in the low one.
                        const uint32_t bgr = static_cast<uint32_t>(value) & 0xFFFFFF;
                        f.color.hasTrueColor = true;
                        // The value 255 is 0x0000FF, red in the low byte, and becomes 0xFF0000.
                        f.color.rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | (bgr >> 16);
                    }
                });
                return;
            }
            case u'f':
            case u'F':
                font(code == u'F', argument(false));
                return;
            case u'p':
                paragraphProperties(argument(false));
                return;
            default:
                // An unknown code shows as it stands.
                character(u'\\');
                character(code);
                return;
        }
    }

    // Up to the next ';' (which is dropped), escaped ones kept in stacks.
    QString argument(bool escapes) {
        // Without a closing semicolon the argument takes the rest of the string.
        QString out;
        while (m_i < m_n) {
            const QChar c = m_raw[m_i++];
            if (c == u';')
                break;
            if (escapes && c == u'\\' && m_i < m_n) {
                out += c;
                out += m_raw[m_i++];
                continue;
            }
            out += c;
        }
        return out;
    }

    // A number ending in x multiplies the current value: with a height of 2.5, "0.5x" gives 1.25
    // and "0.5" gives 0.5. The sign is dropped, and zero or unreadable text keeps the current
    // value.
    static double valueOrFactor(const QString& text, double current) {
        QString value = text.trimmed();
        const bool relative = value.endsWith(u'x', Qt::CaseInsensitive);
        if (relative)
            value.chop(1);
        bool ok = false;
        const double v = std::abs(value.toDouble(&ok));
        if (!ok || !std::isfinite(v) || v <= 0)
            return current;
        return relative ? current * v : v;
    }

    void stack(const QString& expression) {
        QString upper, lower;
        char16_t kind = 0;
        for (qsizetype k = 0; k < expression.size(); ++k) {
            QChar c = expression[k];
            const bool escaped = c == u'\\' && k + 1 < expression.size();
            if (escaped)
                c = expression[++k];
            // Only the first divider that is not escaped splits the text: "1/2/3" gives "1" over
            // "2/3", while "1\/2" has no divider and stays "1/2".
            if (!escaped && !kind && (c == u'/' || c == u'^' || c == u'#')) {
                kind = c.unicode();
                continue;
            }
            (kind ? lower : upper) += c < QChar(0x20) ? QChar(u' ') : c;
        }
        // Without a divider there is nothing to stack, and the text joins the words around it.
        if (!kind) {
            for (QChar c : upper)
                character(c.unicode());
            return;
        }
        finishWord();
        MTextItem& item = addItem(MTextItem::Stack);
        item.text = upper;
        item.lower = lower;
        item.stacking = kind;
    }

    void font(bool file, const QString& expression) {
        const QStringList parts = expression.split(u'|');
        if (parts.isEmpty() || parts.front().trimmed().isEmpty())
            return;
        bool bold = false, italic = false;
        // The parts behind the name are flags, of which only b1 and i1 count. They have no effect
        // on a font named by file.
        for (const QString& part : parts.mid(1)) {
            bold = bold || part == QLatin1String("b1");
            italic = italic || part == QLatin1String("i1");
        }
        // "@" asks for the family's vertical form, which only CJK vertical writing has.
        QString name = parts.front().trimmed();
        if (name.startsWith(u'@'))
            name.remove(0, 1);
        const QFont f = file ? fileFont(name) : familyFont(name, bold, italic);
        change([&](MTextFormat& format) { format.font = f; });
    }

    void paragraphProperties(const QString& expression) {
        // Changes the state in place, so fields that are not named keep their values. For "xqc,l4"
        // the x is dropped, align becomes 'c' and the left indent 4; unknown keys and unreadable
        // numbers are passed over.
        ParagraphProperties& p = m_state.paragraph;
        for (const QString& part : expression.split(u',', Qt::SkipEmptyParts)) {
            QString field = part.trimmed();
            if (field.startsWith(u'x'))  // marks the others as extended ones
                field.remove(0, 1);
            if (field.isEmpty())
                continue;
            const char16_t key = field[0].unicode();
            bool ok = false;
            const double value = field.mid(1).toDouble(&ok);
            if (key == u'q' && field.size() > 1)
                p.align = field[1].toLower().unicode();
            else if (key == u'i' && ok)
                p.indentFirst = value;
            else if (key == u'l' && ok)
                p.indentLeft = value;
            else if (key == u'r' && ok)
                p.indentRight = value;
        }
        // A paragraph takes the properties set before its first word.
        MTextParagraph& current = paragraph();
        // Once the paragraph has an item, the new properties wait in the state for the next
        // paragraph.
        if (current.items.empty()) {
            current.align = p.align;
            current.indentFirst = p.indentFirst;
            current.indentLeft = p.indentLeft;
            current.indentRight = p.indentRight;
        }
    }

    template <typename Change>
    void change(Change apply) {
        // The word must end before the format changes, since its item refers to the format it
        // began with.
        finishWord();
        apply(m_state.format);
        m_formatDirty = true;
    }

    int formatIndex() {
        // Adding only on demand lets several changes in a row, as in "\L\H2;a", cost one entry.
        if (m_formatDirty) {
            m_content.formats.push_back(m_state.format);
            m_formatDirty = false;
        }
        return static_cast<int>(m_content.formats.size() - 1);
    }

    MTextParagraph& paragraph() { return m_content.paragraphs.back(); }

    MTextItem& addItem(MTextItem::Kind kind) {
        // A caller adding a word ends the one before by itself and sets m_inWord if more
        // characters may follow. The reference returned holds only until the next item is added.
        if (kind != MTextItem::Word)
            finishWord();
        MTextItem item;
        item.kind = kind;
        item.format = formatIndex();
        paragraph().items.push_back(std::move(item));
        return paragraph().items.back();
    }

    void finishWord() { m_inWord = false; }

    void startParagraph(bool newColumn) {
        MTextParagraph p;
        p.newColumn = newColumn;
        // Takes up a pending format even when the paragraph stays without items.
        p.startFormat = formatIndex();
        p.align = m_state.paragraph.align;
        p.indentFirst = m_state.paragraph.indentFirst;
        p.indentLeft = m_state.paragraph.indentLeft;
        p.indentRight = m_state.paragraph.indentRight;
        m_content.paragraphs.push_back(std::move(p));
    }

    void newParagraph(bool newColumn) {
        finishWord();
        startParagraph(newColumn);
    }

    const QString& m_raw;
    const qsizetype m_n;
    qsizetype m_i = 0;
    State m_state;
    std::vector<State> m_stack;
    MTextContent m_content;
    // Set when the state's format may differ from the last one in the list.
    bool m_formatDirty = false;
    bool m_inWord = false;
    // Means something only while m_inWord is set, and then counts within the last paragraph.
    size_t m_wordIndex = 0;
};

}  // namespace

MTextContent parseMText(const QString& raw, const MTextFormat& base) {
    return Parser(raw, base).run();
}

}  // namespace cad
