/*
 * Checks the conversion between registry sections and .reg text in both directions. writeRegFile
 * turns sections into bytes in a chosen flavour, and parseRegFile turns bytes back into sections
 * or reports the number of the line it could not accept. The helpers build input in a given
 * encoding, parse text that is expected to be valid, and compare the entries found with the values
 * expected. The tests share no state and touch no hive file, so they can run in any order.
 */
#include "platform/registry/RegFile.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QStringList>

using namespace platform;

namespace {

// The mark is added by hand because QStringEncoder writes none by default. Its length is given and
// the units go out as they are, so half a surrogate pair in the text reaches the parser unchanged.
QByteArray utf16WithBom(const QString& text) {
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE)(text);
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed parse the caller therefore goes on with whatever the
// vector holds, and must check its size before indexing.
std::vector<RegFileSection> parsed(const QByteArray& bytes) {
    std::vector<RegFileSection> sections;
    RegFileError error;
    EXPECT_TRUE(parseRegFile(bytes, sections, error))
        << "line " << error.line << ": " << error.message.toStdString();
    return sections;
}

RegValue value(const QString& name, quint32 type, const QByteArray& data) {
    return {name, type, data};
}

// Compares position by position, so the order of the values counts as well as their content. The
// size is asserted first because the loop indexes actual by the length of expected. That assertion
// leaves only this helper, not the calling test. The remove flag of an entry is not compared.
void expectSameValues(const std::vector<RegFileEntry>& actual,
                      const std::vector<RegValue>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].value.name, expected[i].name);
        EXPECT_EQ(actual[i].value.type, expected[i].type) << expected[i].name.toStdString();
        EXPECT_EQ(actual[i].value.data.toHex(), expected[i].data.toHex())
            << expected[i].name.toStdString();
    }
}

}  // namespace

// Writes one section holding awkward values and reads it back in each flavour. Names, types and
// raw bytes must all match, so a value that merely shows the same text is not enough.
TEST(RegFile, EveryKindOfValueSurvivesWritingAndReadingInBothFlavours) {
    // regTextData ends its text with a two-byte zero, so "abc" takes 8 bytes. Chopping 2 leaves 6
    // bytes with no terminator, and reading must not put one back.
    QByteArray unterminated = regTextData(QStringLiteral("abc"));
    unterminated.chop(2);
    // Many REG_SZ entries hold data that a plain quoted string could not give back exactly: no
    // bytes at all, a missing terminator, a zero in the middle, a line break or half a surrogate
    // pair. "Short dword" does the same for REG_DWORD with 2 bytes instead of 4, and 0x12345
    // stands for types outside the named constants.
    const std::vector<RegValue> values = {
        value(QString(), REG_SZ, regTextData(QStringLiteral("default"))),
        value(QStringLiteral("Quote \"and\" back\\slash"), REG_SZ,
              regTextData(QStringLiteral("C:\\Program Files\\\"x\""))),
        value(QStringLiteral("미르온"), REG_SZ,
              regTextData(QStringLiteral("\"/opt/미르온/Miruon\" /AutoStart"))),
        value(QStringLiteral("Empty"), REG_SZ, regTextData(QString())),
        value(QStringLiteral("NoData"), REG_SZ, QByteArray()),
        value(QStringLiteral("Unterminated"), REG_SZ, unterminated),
        value(QStringLiteral("Lines"), REG_SZ, regTextData(QStringLiteral("one\r\ntwo"))),
        value(QStringLiteral("Half a pair"), REG_SZ,
              regTextData(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))),
        value(QStringLiteral("Tab\tin a name"), REG_SZ, regTextData(QStringLiteral("as stored"))),
        value(QStringLiteral("Inner zero"), REG_SZ,
              regTextData(QStringLiteral("a")) + regTextData(QStringLiteral("b"))),
        value(QStringLiteral("Number"), REG_DWORD, regDwordData(0xDEADBEEF)),
        value(QStringLiteral("Short dword"), REG_DWORD, QByteArray("\x01\x02", 2)),
        value(QStringLiteral("Expand"), REG_EXPAND_SZ, regTextData(QStringLiteral("%TEMP%\\x"))),
        value(QStringLiteral("Multi"), REG_MULTI_SZ,
              regTextData(QStringLiteral("a")) + regTextData(QStringLiteral("b")) +
                  QByteArray(2, '\0')),
        value(QStringLiteral("Quad"), REG_QWORD, QByteArray::fromHex("0102030405060708")),
        value(QStringLiteral("Long binary"), REG_BINARY, QByteArray(300, '\xAB')),
        value(QStringLiteral("Empty binary"), REG_BINARY, QByteArray()),
        value(QStringLiteral("Foreign type"), 0x12345, QByteArray::fromHex("00ff10")),
    };
    RegFileSection section;
    section.keyPath = QStringLiteral("Software\\Test");
    for (const RegValue& v : values)
        section.entries.push_back({v, false});

    // The expected values are the same for both flavours: the choice may change the encoding and
    // line ends, but not what is read back.
    for (const RegFileFlavour flavour : {RegFileFlavour::Utf8, RegFileFlavour::Regedit}) {
        const QByteArray bytes = writeRegFile({section}, flavour);
        const auto back = parsed(bytes);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].keyPath, section.keyPath);
        expectSameValues(back[0].entries, values);
    }
}

// Pins the exact layout of the output, which a round trip alone would not notice if writer and
// parser changed together.
TEST(RegFile, WritesRegeditTextAndFoldsLongHexLines) {
    RegFileSection section;
    section.keyPath = QStringLiteral("Software\\Orvelle\\Miruon");
    section.entries.push_back(
        {value(QStringLiteral("AutoLogin"), REG_DWORD, regDwordData(1)), false});
    section.entries.push_back(
        {value(QStringLiteral("Mobile"), REG_SZ, regTextData(QStringLiteral("010"))), false});
    section.entries.push_back(
        {value(QStringLiteral("Blob"), REG_BINARY, QByteArray(40, '\x01')), false});

    const QString text = QString::fromUtf8(writeRegFile({section}, RegFileFlavour::Utf8));
    // Index 1 is skipped below because it is the line between the header and the first key;
    // entries then follow directly after their key line, in the order they were added.
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.at(0), QStringLiteral("Windows Registry Editor Version 5.00"));
    EXPECT_EQ(lines.at(2), QStringLiteral("[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]"));
    EXPECT_EQ(lines.at(3), QStringLiteral("\"AutoLogin\"=dword:00000001"));
    EXPECT_EQ(lines.at(4), QStringLiteral("\"Mobile\"=\"010\""));
    EXPECT_TRUE(lines.at(5).startsWith(QStringLiteral("\"Blob\"=hex:01,01,")))
        << lines.at(5).toStdString();
    // Forty bytes need 40 * 3 - 1 = 119 characters of hex after the 11 of "Blob"=hex:, 130 in all.
    // The value must be folded, and the trailing backslash marks that it continues on the next
    // line. The limit of 80 below includes that backslash.
    EXPECT_TRUE(lines.at(5).endsWith(u'\\'));
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 80) << line.toStdString();

    const QByteArray regedit = writeRegFile({section}, RegFileFlavour::Regedit);
    EXPECT_TRUE(
        regedit.startsWith("\xFF\xFE"
                           "W\0i\0n\0"));
    // Looks for "5.00" and CR LF in UTF-16, low byte first. The length 12 is passed because the
    // bytes contain zeros, and the literal is split because \0 followed by the digit 0 would be
    // read as a single octal escape.
    EXPECT_TRUE(
        regedit.contains(QByteArray("5\0.\0"
                                    "0\0"
                                    "0\0\r\0\n\0",
                                    12)));
}

// Feeds in text laid out by hand, so the parser is tested without relying on writeRegFile.
TEST(RegFile, ReadsWhatRegeditWrites) {
    // The "Path" value is split after a backslash, and its next line starts with two spaces that
    // must be ignored. The bytes are UTF-16 text: 43,00,3a,00 is "C:", and the second line opens
    // with 20,00, the space in "Program Files".
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\r\n"
        "\"AutoStart\"=dword:00000000\r\n"
        "\"Mobile\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
        "\"Path\"=hex(2):43,00,3a,00,5c,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,\\\r\n"
        "  20,00,46,00,69,00,6c,00,65,00,73,00,00,00\r\n"
        "@=\"기본\"\r\n"
        "; a comment\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
        "\r\n"
        "[hkey_current_user\\Software\\Orvelle\\Other]\r\n"
        "\"Gone\"=-\r\n");
    const auto sections = parsed(utf16WithBom(text));
    ASSERT_EQ(sections.size(), 3u);
    // The hex(2) entries become REG_EXPAND_SZ, and @ becomes the value with the empty name. The
    // comment line adds no entry, so four remain.
    expectSameValues(
        sections[0].entries,
        {value(QStringLiteral("AutoStart"), REG_DWORD, regDwordData(0)),
         value(QStringLiteral("Mobile"), REG_EXPAND_SZ, regTextData(QStringLiteral("%TEMP%"))),
         value(QStringLiteral("Path"), REG_EXPAND_SZ,
               regTextData(QStringLiteral("C:\\Program Files"))),
         value(QString(), REG_SZ, regTextData(QStringLiteral("기본")))});
    // A minus sign after the bracket marks the whole key for removal. The path is still filled in,
    // without the minus sign and without the root.
    EXPECT_TRUE(sections[1].remove);
    EXPECT_EQ(sections[1].keyPath, QStringLiteral("Software\\Old"));
    // The root is matched in lower case too, and is stripped from the path.
    EXPECT_EQ(sections[2].keyPath, QStringLiteral("Software\\Orvelle\\Other"));
    ASSERT_EQ(sections[2].entries.size(), 1u);
    // "Gone"=- yields an entry marked for removal; it is not dropped from the list.
    EXPECT_TRUE(sections[2].entries[0].remove);

    // The same text in UTF-8, with and without a byte-order mark, reads the same.
    for (const QByteArray& bytes : {text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
        // Without a mark at the start, the bytes have to be taken as UTF-8. The line ends are
        // still CR LF here.
        const auto again = parsed(bytes);
        ASSERT_EQ(again.size(), 3u);
        EXPECT_EQ(again[0].entries.size(), 4u);
    }
}

TEST(RegFile, NamesTheLineThatIsWrong) {
    const QString header = QStringLiteral(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A]\n");
    const struct {
        QString text;
        int line;
    } cases[] = {
        {QStringLiteral("REGEDIT4\n"), 1},
        {QString(), 1},
        {QStringLiteral("\n\nWindows Registry Editor Version 5.00\n\"x\"=dword:1\n"), 4},
        {header + QStringLiteral("\"a\"=dword:123456789\n"), 4},
        {header + QStringLiteral("\"a\"=dword:xyz\n"), 4},
        {header + QStringLiteral("\"a\"=\"unclosed\n"), 4},
        {header + QStringLiteral("\"a\"=\"bad \\n escape\"\n"), 4},
        {header + QStringLiteral("\"a\" \"b\"\n"), 4},
        {header + QStringLiteral("\"ok\"=\"1\"\n\"a\"=hex:1,zz\n"), 5},
        {header + QStringLiteral("\"a\"=hex(2:00\n"), 4},
        {header + QStringLiteral("\"a\"=\"1\" trailing\n"), 4},
        {header + QStringLiteral("\"a\"=sz:1\n"), 4},
        {header + QStringLiteral("junk\n"), 4},
        {header + QStringLiteral("[HKEY_LOCAL_MACHINE\\Software]\n"), 4},
        {header + QStringLiteral("[HKEY_CURRENT_USERX\\Software]\n"), 4},
        {header + QStringLiteral("[HKEY_CURRENT_USER\\Software\n"), 4},
        {header + QStringLiteral("[-HKEY_CURRENT_USER]\n"), 4},
        {header + QStringLiteral("[-HKEY_CURRENT_USER\\B]\n\"a\"=\"1\"\n"), 5},
        {header + QStringLiteral("[HKEY_CURRENT_USER") + QStringLiteral("\\a").repeated(513) +
             QStringLiteral("]\n"),
         4},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case, so a line number left by an earlier failure cannot satisfy
        // the check.
        std::vector<RegFileSection> sections;
        RegFileError error;
        EXPECT_FALSE(parseRegFile(c.text.toUtf8(), sections, error)) << c.text.toStdString();
        EXPECT_EQ(error.line, c.line) << c.text.toStdString();
        EXPECT_FALSE(error.message.isEmpty());
    }

    std::vector<RegFileSection> sections;
    RegFileError error;
    // These three bytes are not valid UTF-8. They are joined on as bytes because a QString could
    // not carry them through toUtf8().
    EXPECT_FALSE(parseRegFile(header.toUtf8() + "\"a\"=\"\xFF\xFE\xFD\"\n", sections, error));
    EXPECT_EQ(error.line, 4);

    // UTF-16 text can hold half a surrogate pair, which a name written as UTF-8 would lose.
    for (const QString& line :
         {QStringLiteral("\"v") + QChar(0xD800) + QStringLiteral("\"=dword:1\n"),
          QStringLiteral("[HKEY_CURRENT_USER\\k") + QChar(0xDC00) + QStringLiteral("]\n")}) {
        EXPECT_FALSE(parseRegFile(utf16WithBom(header + line), sections, error));
        EXPECT_EQ(error.line, 4);
        EXPECT_TRUE(error.message.contains(QStringLiteral("surrogate")))
            << error.message.toStdString();
    }
    // Counterpart of the 513-level case above: together they fix the limit at exactly 512, with
    // the root not counted. The size is 2 because the header already opens the key Software\A.
    EXPECT_EQ(parsed((header + QStringLiteral("[HKEY_CURRENT_USER") +
                      QStringLiteral("\\a").repeated(512) + QStringLiteral("]\n"))
                         .toUtf8())
                  .size(),
              2u)
        << "512 levels are what Windows allows";
}

TEST(RegFile, TextDataEndsAtItsFirstZeroOrAtTheEnd) {
    // The joined data is "ab", zero, "cd", zero; what follows the first zero is ignored.
    EXPECT_EQ(
        regTextFromData(regTextData(QStringLiteral("ab")) + regTextData(QStringLiteral("cd"))),
        QStringLiteral("ab"));
    EXPECT_EQ(regTextFromData(QByteArray("a\0b\0", 4)), QStringLiteral("ab"));
    // With an odd length the last byte still counts: "b" is taken as the low half of a unit whose
    // high half is zero.
    EXPECT_EQ(regTextFromData(QByteArray("a\0b", 3)), QStringLiteral("ab"));
    EXPECT_EQ(regTextFromData(QByteArray()), QString());
}
