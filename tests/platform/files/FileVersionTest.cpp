#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QtEndian>
#include <functional>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

QString fileVersionText(const QString& path) {
    FileVersionInfo info;
    return readFileVersion(path, info) ? formatFileVersion(info) : QString();
}

// A minimal ELF file: the header, a names section, a ".fileversion" section holding a version
// record for 1.2.3.4, and the section table at the end, as linkers lay them out.
struct ElfImage {
    bool is64 = true;
    bool bigEndian = false;
    QByteArray bytes;

    // Field positions, for the corruptions below.
    qsizetype sectionTableField = 0;
    qsizetype sectionCountField = 0;
    qsizetype namesIndexField = 0;
    qsizetype sectionTable = 0;
    qsizetype recordOffset = 0;

    qsizetype entrySize() const { return is64 ? 64 : 40; }

    void put16(qsizetype at, quint16 v) {
        bigEndian ? qToBigEndian(v, bytes.data() + at) : qToLittleEndian(v, bytes.data() + at);
    }
    void put32(qsizetype at, quint32 v) {
        bigEndian ? qToBigEndian(v, bytes.data() + at) : qToLittleEndian(v, bytes.data() + at);
    }
    void put64(qsizetype at, quint64 v) {
        bigEndian ? qToBigEndian(v, bytes.data() + at) : qToLittleEndian(v, bytes.data() + at);
    }
    void putWord(qsizetype at, quint64 v) { is64 ? put64(at, v) : put32(at, quint32(v)); }

    // Positions in section i's header.
    qsizetype sectionField(int i, const char* field) const {
        const qsizetype base = sectionTable + i * entrySize();
        const std::string f = field;
        if (f == "name")
            return base;
        if (f == "type")
            return base + 4;
        if (f == "offset")
            return base + (is64 ? 24 : 16);
        return base + (is64 ? 32 : 20);  // size
    }

    static ElfImage make(bool is64, bool bigEndian) {
        ElfImage e;
        e.is64 = is64;
        e.bigEndian = bigEndian;
        const qsizetype headerSize = is64 ? 64 : 52;
        const QByteArray names("\0.shstrtab\0.fileversion\0", 24);
        const qsizetype namesOffset = headerSize;
        e.recordOffset = namesOffset + names.size();
        e.sectionTable = e.recordOffset + 52;
        e.bytes = QByteArray(e.sectionTable + 3 * e.entrySize(), '\0');
        memcpy(e.bytes.data(),
               "\x7f"
               "ELF",
               4);
        e.bytes[4] = is64 ? 2 : 1;
        e.bytes[5] = bigEndian ? 2 : 1;
        e.bytes[6] = 1;
        e.put16(16, 2);  // ET_EXEC
        e.sectionTableField = is64 ? 40 : 32;
        e.putWord(e.sectionTableField, quint64(e.sectionTable));
        e.put16(is64 ? 58 : 46, quint16(e.entrySize()));
        e.sectionCountField = is64 ? 60 : 48;
        e.put16(e.sectionCountField, 3);
        e.namesIndexField = is64 ? 62 : 50;
        e.put16(e.namesIndexField, 1);
        memcpy(e.bytes.data() + namesOffset, names.constData(), size_t(names.size()));
        const quint32 record[13] = {0xFEEF04BD, 0x10000, 0x00010002, 0x00030004, 0x00010002,
                                    0x00030004, 0x3F,    0,          0,          1,
                                    0,          0,       0};
        for (int w = 0; w < 13; ++w)
            e.put32(e.recordOffset + 4 * w, record[w]);
        // [1] .shstrtab
        e.put32(e.sectionField(1, "name"), 1);
        e.put32(e.sectionField(1, "type"), 3);
        e.putWord(e.sectionField(1, "offset"), quint64(namesOffset));
        e.putWord(e.sectionField(1, "size"), quint64(names.size()));
        // [2] .fileversion
        e.put32(e.sectionField(2, "name"), 11);
        e.put32(e.sectionField(2, "type"), 1);
        e.putWord(e.sectionField(2, "offset"), quint64(e.recordOffset));
        e.putWord(e.sectionField(2, "size"), 52);
        return e;
    }
};

QString written(const QString& name, const QByteArray& bytes) {
    const QString path = testenv::root() + "/" + name;
    testenv::writeFile(path, bytes);
    return path;
}

}  // namespace

TEST(FileVersion, ABuiltProgramCarriesTheProjectVersion) {
    FileVersionInfo info;
    ASSERT_TRUE(readFileVersion(QStringLiteral(PLATFORM_PEER), info));
    EXPECT_EQ(formatFileVersion(info), QStringLiteral(PROJECT_VERSION_TEXT));
    EXPECT_EQ(info.signature, kFileVersionSignature);
    EXPECT_EQ(info.productVersionMS, info.fileVersionMS);
    EXPECT_EQ(info.productVersionLS, info.fileVersionLS);
    EXPECT_EQ(info.fileType, 1u) << "VFT_APP";
}

TEST(FileVersion, EveryClassAndByteOrderIsRead) {
    for (const bool is64 : {false, true}) {
        for (const bool bigEndian : {false, true}) {
            const ElfImage image = ElfImage::make(is64, bigEndian);
            EXPECT_EQ(fileVersionText(written("image", image.bytes)), QStringLiteral("1.2.3.4"))
                << (is64 ? "ELF64 " : "ELF32 ") << (bigEndian ? "big" : "little");
        }
    }
}

TEST(FileVersion, FilesWithoutARecordGiveNothing) {
    EXPECT_EQ(fileVersionText(modulePath()), QString()) << "an ELF program without the section";
    EXPECT_EQ(fileVersionText(written("plain.txt", "just text\n")), QString());
    EXPECT_EQ(fileVersionText(written("empty", QByteArray())), QString());
    EXPECT_EQ(fileVersionText(testenv::root() + "/missing"), QString());
    EXPECT_EQ(fileVersionText(testenv::root()), QString()) << "a folder";
    const QString fifo = testenv::root() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(fileVersionText(fifo), QString()) << "a FIFO, without waiting for a writer";
    if (::getuid() != 0) {
        const QString locked = written("locked", ElfImage::make(true, false).bytes);
        ::chmod(QFile::encodeName(locked).constData(), 0);
        EXPECT_EQ(fileVersionText(locked), QString()) << "a file that cannot be read";
    }
}

TEST(FileVersion, ATruncatedProgramGivesNothing) {
    const QByteArray program = testenv::readFile(QStringLiteral(PLATFORM_PEER));
    ASSERT_GT(program.size(), 4096);
    for (const qsizetype size :
         {qsizetype(4), qsizetype(16), qsizetype(63), program.size() / 2, program.size() - 1}) {
        EXPECT_EQ(fileVersionText(written("cut", program.left(size))), QString()) << size;
    }
    const ElfImage image = ElfImage::make(true, false);
    for (qsizetype size = 0; size < image.bytes.size(); ++size)
        ASSERT_EQ(fileVersionText(written("cut", image.bytes.left(size))), QString()) << size;
}

TEST(FileVersion, CraftedSectionTablesAreNotTrusted) {
    const struct {
        const char* what;
        std::function<void(ElfImage&)> damage;
    } cases[] = {
        {"table beyond the file", [](ElfImage& e) { e.put64(e.sectionTableField, 1u << 30); }},
        {"table offset that wraps",
         [](ElfImage& e) { e.put64(e.sectionTableField, ~quint64(0) - 8); }},
        {"more sections than the file holds",
         [](ElfImage& e) { e.put16(e.sectionCountField, 60000); }},
        {"names index outside the table", [](ElfImage& e) { e.put16(e.namesIndexField, 3); }},
        {"name offset beyond the names",
         [](ElfImage& e) { e.put32(e.sectionField(2, "name"), 0x7FFFFFF0); }},
        {"name cut by the end of the names",
         [](ElfImage& e) { e.put64(e.sectionField(1, "size"), 20); }},
        {"record beyond the file",
         [](ElfImage& e) { e.put64(e.sectionField(2, "offset"), 1u << 30); }},
        {"record offset that wraps",
         [](ElfImage& e) { e.put64(e.sectionField(2, "offset"), ~quint64(0) - 4); }},
        {"record shorter than its layout",
         [](ElfImage& e) { e.put64(e.sectionField(2, "size"), 51); }},
        {"record without data (NOBITS)",
         [](ElfImage& e) { e.put32(e.sectionField(2, "type"), 8); }},
        {"wrong signature", [](ElfImage& e) { e.put32(e.recordOffset, 0xFEEF04BC); }},
        {"unknown class", [](ElfImage& e) { e.bytes[4] = 3; }},
        {"unknown byte order", [](ElfImage& e) { e.bytes[5] = 0; }},
        {"extended count without section 0's size",
         [](ElfImage& e) { e.put16(e.sectionCountField, 0); }},
    };
    for (const auto& c : cases) {
        ElfImage image = ElfImage::make(true, false);
        c.damage(image);
        EXPECT_EQ(fileVersionText(written("crafted", image.bytes)), QString()) << c.what;
    }

    // The extended count, read from section 0, is honoured when it is there.
    ElfImage extended = ElfImage::make(true, false);
    extended.put16(extended.sectionCountField, 0);
    extended.put64(extended.sectionField(0, "size"), 3);
    EXPECT_EQ(fileVersionText(written("extended", extended.bytes)), QStringLiteral("1.2.3.4"));
}

TEST(FileVersion, FormatsTheWordsInOrder) {
    FileVersionInfo info;
    info.fileVersionMS = 0xFFFF0000;
    info.fileVersionLS = 0x0001FFFE;
    EXPECT_EQ(formatFileVersion(info), QStringLiteral("65535.0.1.65534"));
}
