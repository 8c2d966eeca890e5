/*
 * Tests the registry text parser and writer against each other, and generates input for that test.
 * checkRoundTrip applies the parsed sections to a hive and hands it to treeFault, which writes,
 * parses and compares; the same bytes then serve as a name in a small hive that takes the same
 * path. The first fault found is returned as text, and an empty string means none. The seeds are
 * starting inputs that Mutator alters, its random state advancing from call to call, so a run
 * repeats only with the same seed and the same sequence of calls.
 */
#include "bench/HiveFuzz.h"

#include <QStringEncoder>
#include <algorithm>

#include "platform/registry/RegistryHive.h"

using namespace platform;

namespace hivefuzz {

namespace {

// Largest result of a mutation in bytes, 65536; the cut comes after the last step, so an input may
// exceed it in between.
constexpr qsizetype kMaxInput = 1 << 16;
constexpr qsizetype kMaxNameUnits = 40;

// Returns a description of the first failure, or an empty string when the hive survives both
// flavours.
QString treeFault(const RegistryHive& hive) {
    for (const RegFileFlavour flavour : {RegFileFlavour::Utf8, RegFileFlavour::Regedit}) {
        const QString which = flavour == RegFileFlavour::Utf8 ? QStringLiteral("hive text")
                                                              : QStringLiteral("regedit text");
        const QByteArray text = writeRegFile(hive.sections(), flavour);
        std::vector<RegFileSection> sections;
        RegFileError error;
        if (!parseRegFile(text, sections, error)) {
            return QStringLiteral("the written %1 does not parse: line %2: %3")
                .arg(which)
                .arg(error.line)
                .arg(error.message);
        }
        // The sections go into an empty hive, so anything the text failed to carry shows up as a
        // difference.
        RegistryHive back;
        back.apply(sections);
        if (!(back == hive))
            return QStringLiteral("the written %1 reads back as another tree").arg(which);
        // Equal trees could still be written in differing ways; comparing the bytes also requires
        // the writer's output to be stable.
        if (writeRegFile(back.sections(), flavour) != text)
            return QStringLiteral("the %1 is written differently the second time").arg(which);
    }
    return QString();
}

// The first bytes as UTF-16 code units, low byte first, zeros included.
QString nameFromBytes(const QByteArray& bytes) {
    QString name;
    // Stops at 40 units, thus 80 bytes, and ignores an odd last byte. The bytes 41 00 give the
    // letter A, while 00 D8 gives a lone half of a surrogate pair.
    for (qsizetype i = 0; i + 1 < bytes.size() && name.size() < kMaxNameUnits; i += 2)
        name += QChar(char16_t(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8));
    return name;
}

// A name the registry would not store is no fault; the check covers only names that isStorableName
// accepts.
QString nameFault(const QByteArray& input) {
    const QString name = nameFromBytes(input);
    if (!isStorableName(name))
        return QString();
    RegistryHive hive;
    // The backslash separates keys in a path, so it is dropped from the key's name but kept in the
    // value's name and data: a\b becomes the key Software\ab holding a value a\b.
    hive.create(QStringLiteral("Software\\") + QString(name).remove(u'\\'))
        .setValue({name, REG_SZ, regTextData(name)});
    const QString fault = treeFault(hive);
    return fault.isEmpty() ? fault : QStringLiteral("a storable name: ") + fault;
}

// Prefixes the little-endian byte order mark, by which mutate later recognises wide input.
QByteArray utf16(const QString& text) {
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE)(text);
}

// Uses bare line feeds, where the regedit sample below uses carriage return and line feed.
const QByteArray kSettingsHive =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
    "\"\xEB\xAF\xB8\xEB\xA5\xB4\xEC\x98\xA8\"=\"\\\"/opt/Orvelle/Miruon/Miruon\\\" /AutoStart\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\n"
    "\"AutoLogin\"=dword:00000001\n"
    "\"AutoStart\"=dword:00000000\n"
    "\"AppPath\"=\"/opt/Orvelle/Miruon\"\n"
    "\"LogPath\"=\"\"\n"
    "\"Password\"=\"q1w2e3==\"\n"
    "\"Mobile\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\n"
    "\n";

// Gathers the less common syntax: default values, escaped quotes, a comment, a continued hex line,
// deletions of a value and a key, and a header repeating an earlier key in another case.
const QString kRegeditFile = QStringLiteral(
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; exported\r\n"
    "[HKEY_CURRENT_USER]\r\n"
    "@=\"root default\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
    "@=\"기본\"\r\n"
    "\"Quote \\\"and\\\" back\\\\slash\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\r\n"
    "\"Tab\tname\"=dword:ffffffff\r\n"
    "\"Short\"=hex(4):01,02\r\n"
    "\"None\"=hex(0):\r\n"
    "\"Quad\"=hex(b):01,02,03,04,05,06,07,08\r\n"
    "\"Foreign\"=hex(12345):00,ff\r\n"
    "\"Empty\"=hex:\r\n"
    "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
    "  17,18,19,1a,1b,1c,1d,1e,1f\r\n"
    "\"Lines\"=hex(1):6f,00,0a,00,6b,00,00,00\r\n"
    "\"Smile 😀\"=\"😀\"\r\n"
    "\"Gone\"=-\r\n"
    "\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
    "\r\n"
    "[hkey_current_user\\SOFTWARE\\test\\Sub Key\\ spaced ]\r\n"
    "\"x\"=\"y\"\r\n"
    "\r\n");

}  // namespace

// Input that does not parse is a normal outcome, with parsed left false. The name check runs
// either way, unless the tree has already failed.
Outcome checkRoundTrip(const QByteArray& input) {
    Outcome outcome;
    std::vector<RegFileSection> sections;
    RegFileError error;
    if (parseRegFile(input, sections, error)) {
        outcome.parsed = true;
        RegistryHive hive;
        hive.apply(sections);
        outcome.fault = treeFault(hive);
    }
    if (outcome.fault.isEmpty())
        outcome.fault = nameFault(input);
    return outcome;
}

std::vector<QByteArray> seeds() {
    // Nests kMaxKeyDepth keys below the root, so mutations can start right by the limit.
    const QByteArray deep = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER" +
                            QByteArray("\\k").repeated(kMaxKeyDepth) + "]\n\"v\"=dword:1\n";
    return {
        kSettingsHive,
        kRegeditFile.toUtf8(),
        QByteArray("\xEF\xBB\xBF") + kRegeditFile.toUtf8(),
        utf16(kRegeditFile),
        utf16(QString::fromUtf8(kSettingsHive)),
        deep,
    };
}

// Gives a number from 0 to bound - 1, or 0 when bound is not positive, which lets callers pass the
// size of an empty input. Only the generator's raw output is used, so a seed gives the same
// numbers with every standard library.
qsizetype Mutator::below(qsizetype bound) {
    return bound <= 0 ? 0 : qsizetype(m_random() % quint64(bound));
}

// Applies one to four random edits to its own copy of the input. The corpus must not be empty,
// since one kind of edit indexes into it.
QByteArray Mutator::mutate(QByteArray input, const std::vector<QByteArray>& corpus) {
    static const QByteArray kTokens[] = {
        "[HKEY_CURRENT_USER\\",
        "[-HKEY_CURRENT_USER\\",
        "[HKEY_CURRENT_USER]",
        "]",
        "\\",
        "\\\\",
        "\\\"",
        "\"",
        "=",
        "@=",
        "\"=-",
        "=-",
        "hex:",
        "hex(2):",
        "hex(7):",
        "hex(1):",
        "hex(ffffffff):",
        "dword:",
        "ffffffff",
        "00,",
        ",",
        "\n",
        "\r\n",
        "\r",
        "\\\n  ",
        ";",
        " ",
        "\t",
        QByteArray(1, '\0'),
        "\xEF\xBB\xBF",
        "\xC2\x85",
        "\xE2\x80\xA8",
        "\xED\xA0\x80",
        "\xF0\x9F\x98\x80",
        "Windows Registry Editor Version 5.00\n",
    };
    // Units that only UTF-16 text carries: halves of a pair, a whole pair, a line feed.
    static const QByteArray kUnits[] = {
        QByteArray("\x00\xD8", 2), QByteArray("\x00\xDC", 2), QByteArray("\x3D\xD8\x00\xDE", 4),
        QByteArray("\x0A\x00", 2), QByteArray("\x22\x00", 2), QByteArray("\x5C\x00", 2),
    };
    // Decided once, before any edit, so the input counts as wide even after a step damages its
    // mark.
    const bool wide = input.startsWith("\xFF\xFE");
    const auto insertAt = [&](const QByteArray& piece) {
        // The extra position allows appending at the end. In wide text the offset is rounded down
        // to an even one, 7 to 6, to avoid splitting a code unit.
        qsizetype at = below(input.size() + 1);
        if (wide)
            at &= ~qsizetype(1);
        input.insert(at, piece);
    };
    const auto token = [&] {
        const QByteArray& t = kTokens[below(std::size(kTokens))];
        return wide ? QByteArray(QStringEncoder(QStringConverter::Utf16LE)(QString::fromUtf8(t)))
                    : t;
    };

    const int steps = 1 + int(below(4));
    for (int step = 0; step < steps; ++step) {
        const qsizetype at = below(input.size());
        switch (below(10)) {
            case 0:
                if (!input.isEmpty())
                    input[at] = char(below(256));
                break;
            case 1:
                if (!input.isEmpty())
                    input[at] = char(input.at(at) ^ (1 << below(8)));
                break;
            // Two of the ten cases insert a token, making this the likeliest edit.
            case 2:
            case 3:
                insertAt(token());
                break;
            // These go in as raw bytes, in UTF-8 input too.
            case 4:
                insertAt(kUnits[below(std::size(kUnits))]);
                break;
            // Removes 1 to 16 bytes, so an odd number shifts the code units that follow in wide
            // text.
            case 5:
                input.remove(at, 1 + below(16));
                break;
            // The piece is copied out first, because the insertion changes the array it comes
            // from.
            case 6: {
                const QByteArray piece = input.mid(at, 1 + below(64));
                insertAt(piece);
                break;
            }
            // The piece keeps the other input's encoding, so one text can end up mixing UTF-8 and
            // UTF-16.
            case 7: {
                const QByteArray& other = corpus[size_t(below(qsizetype(corpus.size())))];
                const qsizetype from = below(other.size());
                insertAt(other.mid(from, 1 + below(256)));
                break;
            }
            case 8:
                // Keys nested around and past the limit.
                insertAt(QByteArray(wide ? QByteArray("\\\0a\0", 4) : QByteArray("\\a"))
                             .repeated(1 + below(2 * kMaxKeyDepth)));
                break;
            case 9:
                // Flips the case of ASCII letters in a run of up to 31 bytes: toggling 0x20 turns
                // H (0x48) into h (0x68).
                for (qsizetype i = at, end = std::min(input.size(), at + below(32)); i < end; ++i) {
                    const char c = input.at(i);
                    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                        input[i] = char(c ^ 0x20);
                }
                break;
        }
    }
    if (input.size() > kMaxInput)
        input.truncate(kMaxInput);
    return input;
}

}  // namespace hivefuzz
