/*
 * Turns registry export text into sections of key paths and value entries, and such sections back
 * into text. Reading decodes the bytes, joins continued lines and hands each line to a key or a
 * value reader; the first fault stops it with a line number and a message. Writing picks for each
 * value the most readable form that still keeps its type and bytes exactly, with hex as the
 * fallback. The two directions must stay in step, because the hive is stored in this text and is
 * parsed back before each save.
 */
#include "platform/registry/RegFile.h"

#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace platform {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

// regedit folds hex data so that no line passes 80 columns.
constexpr int kFoldColumn = 77;

// A reading position in one line. It refers to the text without copying it, so the line must
// outlive the cursor.
struct Cursor {
    const QString& text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    // Gives a null character at the end, so callers can compare with a delimiter without a bounds
    // check of their own.
    QChar peek() const { return atEnd() ? QChar() : text.at(pos); }
    void skipBlanks() {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t'))
            ++pos;
    }
    // Moves on only when the whole word matches. Near the end mid() returns a shorter text, which
    // then does not match.
    bool take(QStringView word) {
        if (text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        pos += word.size();
        return true;
    }
};

// A text between double quotes, in which only \\ and \" are escapes.
std::optional<QString> readQuoted(Cursor& in) {
    if (in.peek() != u'"')
        return std::nullopt;
    ++in.pos;
    QString out;
    while (!in.atEnd()) {
        const QChar c = in.text.at(in.pos++);
        if (c == u'"')
            return out;
        if (c == u'\\') {
            if (in.atEnd())
                return std::nullopt;
            const QChar next = in.text.at(in.pos++);
            // Any other escape is refused rather than kept, since the writer never makes one and
            // its meaning would be unclear.
            if (next != u'\\' && next != u'"')
                return std::nullopt;
            out += next;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Steps over a high unit followed by a low one as a pair; any surrogate left over stands alone.
// D83D DE00 passes, while DE00 D83D fails at its first unit.
bool hasUnpairedSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

// A name read from UTF-16 text may hold half a pair, which UTF-8 cannot carry.
const QString kUnpairedSurrogate =
    QStringLiteral("the name holds an unpaired UTF-16 surrogate, which the registry cannot store");

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Callers pass at most 8 digits, which is what fits 32 bits. "1f" gives 1 * 16 + 15 = 31; no
// digits at all is an error, not zero.
std::optional<quint32> readHexNumber(QStringView digits, int maxDigits) {
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + quint32(d);
    }
    return value;
}

std::optional<QByteArray> readHexBytes(QStringView list) {
    QByteArray out;
    // An empty list is valid data of zero bytes. It needs this check because splitting it would
    // give one empty token, which is refused, as are the gap in "01,,02" and a comma at the end.
    if (list.trimmed().isEmpty())
        return out;
    for (QStringView token : list.split(u',')) {
        const auto byte = readHexNumber(token.trimmed(), 2);
        if (!byte)
            return std::nullopt;
        out.append(char(*byte));
    }
    return out;
}

// Everything after "name=".
std::optional<RegFileEntry> readData(Cursor& in, QString& why) {
    RegFileEntry entry;
    in.skipBlanks();
    if (in.peek() == u'-') {
        ++in.pos;
        entry.remove = true;
    } else if (in.peek() == u'"') {
        const auto text = readQuoted(in);
        if (!text) {
            why = QStringLiteral(
                "the text value is not closed by a double quote, or holds a "
                "backslash other than \\\\ or \\\"");
            return std::nullopt;
        }
        entry.value.type = REG_SZ;
        entry.value.data = regTextData(*text);
    } else if (in.take(u"dword:")) {
        // Takes the whole run of hex digits first, so that nine digits are refused as a number
        // rather than read as eight with text left over.
        const qsizetype start = in.pos;
        while (!in.atEnd() && hexDigit(in.peek()) >= 0)
            ++in.pos;
        const auto number = readHexNumber(QStringView(in.text).mid(start, in.pos - start), 8);
        if (!number) {
            why = QStringLiteral("dword: must be followed by one to eight hex digits");
            return std::nullopt;
        }
        entry.value.type = REG_DWORD;
        entry.value.data = regDwordData(*number);
    } else if (in.take(u"hex")) {
        // Plain "hex:" is binary; a type in parentheses replaces it below. The type is itself in
        // hex, so "hex(b):" is type 11, REG_QWORD.
        entry.value.type = REG_BINARY;
        if (in.peek() == u'(') {
            const qsizetype close = in.text.indexOf(u')', in.pos);
            const auto type =
                close < 0
                    ? std::nullopt
                    : readHexNumber(QStringView(in.text).mid(in.pos + 1, close - in.pos - 1), 8);
            if (!type) {
                why = QStringLiteral("hex( must hold a type number in hex digits and a )");
                return std::nullopt;
            }
            entry.value.type = *type;
            in.pos = close + 1;
        }
        if (in.peek() != u':') {
            why = QStringLiteral("hex data must start with \"hex:\" or \"hex(type):\"");
            return std::nullopt;
        }
        ++in.pos;
        const auto bytes = readHexBytes(QStringView(in.text).mid(in.pos));
        if (!bytes) {
            why = QStringLiteral("hex data must be bytes of two hex digits separated by commas");
            return std::nullopt;
        }
        entry.value.data = *bytes;
        // The byte list took everything that was left, so the cursor moves to the end to pass the
        // check for trailing text.
        in.pos = in.text.size();
    } else {
        why = QStringLiteral("the data must be a quoted text, dword:, hex:, hex(type): or -");
        return std::nullopt;
    }
    in.skipBlanks();
    // Catches what follows a complete value, such as the "x" in "dword:1x", where the digit run
    // stopped early.
    if (!in.atEnd()) {
        why = QStringLiteral("unexpected text after the value's data");
        return std::nullopt;
    }
    return entry;
}

// Reads the name and the equals sign, then leaves the data to readData. An @ leaves the name
// empty, which stands for the key's default value; a name written as "" ends up the same.
std::optional<RegFileEntry> readValueLine(const QString& line, QString& why) {
    Cursor in{line};
    QString name;
    if (in.peek() == u'@') {
        ++in.pos;
    } else {
        const auto quoted = readQuoted(in);
        if (!quoted) {
            why = QStringLiteral("the value name is not a closed double-quoted text");
            return std::nullopt;
        }
        name = *quoted;
        if (hasUnpairedSurrogate(name)) {
            why = kUnpairedSurrogate;
            return std::nullopt;
        }
    }
    in.skipBlanks();
    if (in.peek() != u'=') {
        why = QStringLiteral("expected = after the value name");
        return std::nullopt;
    }
    ++in.pos;
    auto entry = readData(in, why);
    // Set here because readData sees only what follows the equals sign.
    if (entry)
        entry->value.name = name;
    return entry;
}

// "[HKEY_CURRENT_USER\a\b]" or "[-...]".
std::optional<RegFileSection> readSectionLine(const QString& line, QString& why) {
    if (!line.endsWith(u']')) {
        why = QStringLiteral("a key line must end with ]");
        return std::nullopt;
    }
    RegFileSection section;
    // Drops both brackets. The caller has seen the opening one and a lone "[" was refused above,
    // so the line has at least two characters.
    QStringView path = QStringView(line).mid(1, line.size() - 2);
    if (path.startsWith(u'-')) {
        section.remove = true;
        path = path.mid(1);
    }
    const QLatin1StringView root(kRootKeyName);
    // The character after the root name must be a backslash or the end; otherwise
    // HKEY_CURRENT_USERS\a would pass as a key below the root.
    const bool underRoot = path.startsWith(root, Qt::CaseInsensitive) &&
                           (path.size() == root.size() || path.at(root.size()) == u'\\');
    if (!underRoot) {
        why = QStringLiteral("only keys below HKEY_CURRENT_USER can be stored");
        return std::nullopt;
    }
    section.keyPath = path.mid(root.size()).toString();
    while (section.keyPath.startsWith(u'\\'))
        section.keyPath.remove(0, 1);
    if (section.remove && section.keyPath.isEmpty()) {
        why = QStringLiteral("HKEY_CURRENT_USER itself cannot be deleted");
        return std::nullopt;
    }
    if (hasUnpairedSurrogate(section.keyPath)) {
        why = kUnpairedSurrogate;
        return std::nullopt;
    }
    // Counts names, not backslashes: "a\\b" with a doubled separator is two levels deep. Exactly
    // kMaxKeyDepth names are accepted and one more is refused.
    int depth = 0;
    for ([[maybe_unused]] QStringView name :
         QStringView(section.keyPath).tokenize(u'\\', Qt::SkipEmptyParts)) {
        if (++depth > kMaxKeyDepth) {
            why = QStringLiteral("the key lies more than %1 levels below HKEY_CURRENT_USER")
                      .arg(kMaxKeyDepth);
            return std::nullopt;
        }
    }
    return section;
}

// Picks the encoding from the byte-order mark and strips the mark, which would otherwise risk
// staying in front of the header. Without a mark the bytes are taken as UTF-8.
std::optional<QString> decode(const QByteArray& bytes, RegFileError& error) {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    }
    // Stateless makes a sequence cut short at the end of the bytes an error instead of something
    // kept for a next call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes.mid(skip));
    if (decoder.hasError()) {
        // Name the first line that does not decode.
        const QString good = QStringDecoder(encoding)(bytes.mid(skip));
        const qsizetype bad = good.indexOf(QChar::ReplacementCharacter);
        // The line is the number of line feeds before the first replacement character, plus one.
        // Without such a character the fault is a sequence cut short at the end, which this
        // second, stateful decoder holds back, so the last line is named.
        error.line = int((bad < 0 ? good : good.left(bad)).count(u'\n')) + 1;
        error.message = QStringLiteral("the file is not valid UTF-8 or UTF-16 text");
        return std::nullopt;
    }
    return text;
}

// The inverse of readQuoted: a backslash goes in front of each backslash and double quote, and
// nothing else is changed.
QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// A text that the quoted form keeps exactly: one terminating zero, no control characters and
// whole UTF-16 text.
bool hasPlainTextForm(const QByteArray& data) {
    // The shortest text is the terminating zero alone, two bytes. Data without that zero, or with
    // an odd byte, must go out as hex, because reading a quoted text always adds exactly one zero.
    if (data.size() < 2 || data.size() % 2 != 0 || !data.endsWith(QByteArray(2, '\0'))) {
        return false;
    }
    const QString text = regTextFromData(data);
    // regTextFromData stops at the first zero, so an inner zero shows as a length mismatch: "a",
    // zero, "b", zero is 8 bytes and should give 3 characters, but gives 1.
    if (text.size() != data.size() / 2 - 1 || hasUnpairedSurrogate(text))
        return false;
    // The format has no escape for control characters, and a line feed would split the value's
    // line in two.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Appends the bytes to a line that already holds the name and the type, folding as it goes. The
// parser removes the backslash and the indent again, so folding does not alter the data.
QString hexData(QString line, const QByteArray& data, const QString& eol) {
    qsizetype column = line.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Each byte needs three columns with its comma. After `"a"=hex:`, 8 columns, 23 bytes fit
        // and end at column 77, followed by the backslash; a continuation line, starting at column
        // 2, holds 25. The first byte stays beside the name however long that is.
        if (i > 0 && column + 3 > kFoldColumn) {
            line += QStringLiteral("\\") + eol + QStringLiteral("  ");
            column = 2;
        }
        line += QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0'));
        column += 2;
        if (i + 1 < data.size()) {
            line += u',';
            ++column;
        }
    }
    return line;
}

QString valueLine(const RegValue& value, const QString& eol) {
    QString line = value.name.isEmpty() ? QStringLiteral("@=") : quoted(value.name) + u'=';
    if (value.type == REG_SZ && hasPlainTextForm(value.data)) {
        return line + quoted(regTextFromData(value.data));
    }
    // A REG_DWORD of any other size has no dword: form and falls through to hex(4):, which keeps
    // its bytes as they are.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        quint32 number = 0;
        // The lowest byte is stored first, so building starts from the last: 01 00 00 00 becomes
        // dword:00000001.
        for (int i = 3; i >= 0; --i)
            number = number << 8 | quint8(value.data.at(i));
        return line + QStringLiteral("dword:%1").arg(number, 8, 16, QLatin1Char('0'));
    }
    // The type is written in base 16 because readData reads it so. A REG_SZ value that failed the
    // plain text test comes out as hex(1):.
    line += value.type == REG_BINARY ? QStringLiteral("hex:")
                                     : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
    return hexData(line, value.data, eol);
}

}  // namespace

// An empty name passes, being the default value's. Names have no hex form to fall back on, so a
// character the text cannot carry has to be refused.
bool isStorableName(QStringView name) {
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return false;
        }
    }
    return !hasUnpairedSurrogate(name);
}

// Writes the low byte of each unit first whatever the host's byte order: "A" becomes 41 00 00 00,
// the last two bytes being the terminating zero.
QByteArray regTextData(const QString& text) {
    QByteArray out;
    out.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

QString regTextFromData(const QByteArray& data) {
    QString out;
    out.reserve(data.size() / 2);
    for (qsizetype i = 0; i < data.size(); i += 2) {
        const char16_t low = quint8(data.at(i));
        // Data of odd length lacks its last high byte, which then counts as zero.
        const char16_t high = i + 1 < data.size() ? quint8(data.at(i + 1)) : 0;
        const char16_t unit = char16_t(high << 8 | low);
        if (unit == 0)
            break;
        out += QChar(unit);
    }
    return out;
}

// Lowest byte first on any host: 0x12345678 becomes 78 56 34 12.
QByteArray regDwordData(quint32 value) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (8 * i) & 0xFF);
    return out;
}

// On failure `sections` may still hold what was read before the fault, so its content counts only
// when this returns true.
bool parseRegFile(const QByteArray& bytes, std::vector<RegFileSection>& sections,
                  RegFileError& error) {
    sections.clear();
    const auto text = decode(bytes, error);
    if (!text)
        return false;
    // Splitting at LF alone is enough for CR LF files too, as trimming each line removes the CR.
    const QStringList lines = text->split(u'\n');

    bool sawHeader = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        QString line = lines.at(i).trimmed();
        // Blank lines and comments may also come before the header.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        auto fail = [&](const QString& why) {
            error.line = lineNumber;
            error.message = why;
            return false;
        };
        if (!sawHeader) {
            if (line != kHeader)
                return fail(QStringLiteral("expected \"%1\"").arg(kHeader));
            sawHeader = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            QString why;
            auto section = readSectionLine(line, why);
            if (!section)
                return fail(why);
            sections.push_back(std::move(*section));
            continue;
        }
        if (!line.startsWith(u'"') && !line.startsWith(u'@')) {
            return fail(QStringLiteral("expected a [key] line or a value line"));
        }
        // Hex data goes on over the following lines while a line ends with a backslash.
        while (line.endsWith(u'\\') && i + 1 < lines.size()) {
            // Advancing `i` here keeps the outer loop from reading a continuation again as a line
            // of its own. An error in joined data is reported at the value's first line, since
            // lineNumber was taken before.
            line.chop(1);
            line += lines.at(++i).trimmed();
        }
        if (sections.empty())
            return fail(QStringLiteral("a value comes before any [key] line"));
        QString why;
        auto entry = readValueLine(line, why);
        if (!entry)
            return fail(why);
        // A deleted key has no place for values; they need a section that creates the key.
        if (sections.back().remove) {
            return fail(QStringLiteral("values cannot follow a key that is deleted"));
        }
        sections.back().entries.push_back(std::move(*entry));
    }
    // Reached when the file is empty or holds nothing but blank lines and comments.
    if (!sawHeader) {
        error.line = 1;
        error.message = QStringLiteral("expected \"%1\"").arg(kHeader);
        return false;
    }
    return true;
}

QByteArray writeRegFile(const std::vector<RegFileSection>& sections, RegFileFlavour flavour) {
    const QString eol =
        flavour == RegFileFlavour::Regedit ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = kHeader + eol + eol;
    for (const RegFileSection& section : sections) {
        QString path = QLatin1StringView(kRootKeyName);
        if (!section.keyPath.isEmpty())
            path += u'\\' + section.keyPath;
        // Both parts go in through one arg() call, which replaces them in a single pass. With
        // chained calls, a key name containing %1 or %2 could be taken for a placeholder.
        text +=
            QStringLiteral("[%1%2]").arg(section.remove ? QStringLiteral("-") : QString(), path) +
            eol;
        for (const RegFileEntry& entry : section.entries) {
            if (entry.remove) {
                text +=
                    (entry.value.name.isEmpty() ? QStringLiteral("@") : quoted(entry.value.name)) +
                    QStringLiteral("=-") + eol;
            } else {
                text += valueLine(entry.value, eol) + eol;
            }
        }
        text += eol;
    }
    if (flavour == RegFileFlavour::Utf8)
        return text.toUtf8();
    // QStringEncoder writes no byte-order mark by default, so it is put in front here; decode
    // needs it to recognise UTF-16.
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE)(text);
}

}  // namespace platform
