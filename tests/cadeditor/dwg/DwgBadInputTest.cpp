// Damaged and refused DWG files: cut short, bytes flipped, newer or older than the reader
// knows, password-protected, sections failing their checks. Each fails with a sentence that
// names the file and the reason, or opens; none crashes or hangs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include <QFileInfo>

#include "DwgCrafting.h"
#include "DwgTestFiles.h"
#include "cadeditor/formats/dwg/DwgReader.h"

namespace {

using cad::dwg::DwgReader;
using cad::test::dwgFiles;
using cad::test::readBytes;

// Opens bytes and reads every group; the number of groups, or -1 when it did not open. A
// refusal must say which file.
long openAll(const std::string& bytes, const QString& name, bool ignoreChecks, QString* error) {
    DwgReader::Options options;
    options.ignoreChecks = ignoreChecks;
    auto groups = DwgReader::open(bytes, name, error, options);
    if (!groups) {
        EXPECT_TRUE(error->startsWith(QStringLiteral("'%1' 도면을 열 수 없습니다: ").arg(name)))
            << error->toStdString();
        return -1;
    }
    cad::dxf::Group g;
    long count = 0;
    while (groups->next(g))
        ++count;
    EXPECT_GT(count, 0);
    EXPECT_TRUE(groups->error().isEmpty());
    return count;
}

// Ends the test program, naming the damaged copy, when one open runs past the limit: a hang
// stops the run there rather than at ctest's timeout, with the copy that hung said.
class Watchdog {
public:
    explicit Watchdog(double limitSeconds) : m_limit(limitSeconds), m_thread([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // The copy about to be opened; an empty text between opens.
    void start(std::string what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_what = std::move(what);
        m_started = std::chrono::steady_clock::now();
    }
    void stop() { start({}); }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            if (!m_what.empty() &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started)
                        .count() > m_limit) {
                std::fprintf(stderr, "opening %s took more than %.0f s\n", m_what.c_str(), m_limit);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const double m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_what;
    std::chrono::steady_clock::time_point m_started;
    bool m_done = false;
    std::thread m_thread;
};

class DwgBadInput : public testing::TestWithParam<QString> {};

// Each DWG cut at 20 points and with 1000 seeded flips of one byte, each copy opened as a
// member's file is (every check) and past its checks (so the damage reaches the decoders): it
// fails with a sentence naming the file, or opens; no open takes more than 10 s.
TEST_P(DwgBadInput, CutOrFlippedFailsWithAMessageOrOpens) {
    const std::string bytes = readBytes(GetParam());
    ASSERT_FALSE(bytes.empty());
    const QString name = QFileInfo(GetParam()).fileName();
    Watchdog watchdog(10.0);
    QString error;
    auto open = [&](const std::string& copy, bool ignoreChecks, const std::string& what) {
        watchdog.start(name.toStdString() + ' ' + what + (ignoreChecks ? " past its checks" : ""));
        const long count = openAll(copy, name, ignoreChecks, &error);
        watchdog.stop();
        return count;
    };
    const long whole = open(bytes, false, "whole");
    for (int cut = 1; cut <= 20; ++cut) {
        const std::string part = bytes.substr(0, bytes.size() * size_t(cut) / 21);
        const std::string what = "cut at " + std::to_string(part.size());
        // A cut file that opens has lost nothing of what the whole one gives.
        const long count = open(part, false, what);
        if (count >= 0) {
            EXPECT_EQ(count, whole) << what;
        }
        open(part, true, what);
    }
    std::mt19937 random(34);
    std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
    std::uniform_int_distribution<int> change(1, 255);
    std::string flipped = bytes;
    for (int flip = 0; flip < 1000; ++flip) {
        const size_t where = at(random);
        flipped[where] = char(bytes[where] ^ change(random));
        const std::string what = "with byte " + std::to_string(where) + " changed";
        open(flipped, false, what);
        open(flipped, true, what);
        flipped[where] = bytes[where];
    }
    // And a few copies with a thousand bytes changed at once.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 1000; ++i)
            flipped[at(random)] = char(random());
        const std::string what = "with 1000 bytes changed (round " + std::to_string(round) + ")";
        open(flipped, false, what);
        open(flipped, true, what);
        flipped = bytes;
    }
}

std::string testName(const QString& path) {
    std::string out;
    for (const QChar c : QFileInfo(path).path().section('/', -1) + '_' + QFileInfo(path).baseName())
        out += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Drawings, DwgBadInput, testing::ValuesIn(dwgFiles()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DwgBadInput);

std::string headerOf(const char* tag) {
    std::string bytes(0x400, '\0');
    bytes.replace(0, 6, tag);
    return bytes;
}

TEST(DwgRefusals, VersionsTheReaderDoesNotKnowAreNamed) {
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {headerOf("AC1033"), "DWG 2018(AC1032)보다 새로운 형식(AC1033)이라 읽을 수 없습니다"},
        {headerOf("AC1009"), "R13(AC1012)보다 오래된 DWG 형식(AC1009)은 읽을 수 없습니다"},
        {headerOf("AC2.10"), "R13(AC1012)보다 오래된 DWG 형식(AC2.10)은 읽을 수 없습니다"},
        {headerOf("PK\3\4xx"), "DWG 형식이 아닌 알 수 없는 형식입니다"},
        {std::string("AC1015"),
         "DWG 파일 머리(file header) 구역의 크기나 위치가 파일과 맞지 않습니다"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(DwgReader::open(c.bytes, QStringLiteral("/tmp/plan.dwg"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("'plan.dwg' 도면을 열 수 없습니다: ") +
                                     QString::fromUtf8(c.reason)))
            << error.toStdString();
    }
}

// Changes made to real files, and the reason each gives.
TEST(DwgRefusals, DamagedSectionsAndPasswordsAreNamed) {
    const QString folder = cad::test::drawingsFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "../shared/drawings is missing beside the project";
    struct Case {
        const char* file;
        size_t at;  // the byte to change
        int value;
        const char* reason;
    } cases[] = {
        // The first byte of the header variables (after the sentinel and the size).
        {"sample_2000.dwg", 0x436B + 20, -1, "AcDb:Header 구역의 CRC가 맞지 않습니다"},
        {"sample_2000.dwg", 0x4575 + 20, -1, "AcDb:Classes 구역의 CRC가 맞지 않습니다"},
        {"sample_2000.dwg", 0x54C9 + 4, -1, "AcDb:Handles 구역의 CRC가 맞지 않습니다"},
        {"sample_2000.dwg", 0x19 + 2, -1, "파일 머리(file header) 구역의 CRC가 맞지 않습니다"},
        // The security flags of the 2004+ file header: data encrypted with a password.
        {"sample_2018.dwg", 0x18, 1, "암호로 보호된 도면입니다"},
        {"sample_2018.dwg", 0x80 + 5, -1, "파일 머리(file header) 구역"},
        // Inside the first page of the objects (at 34624, after its 32 bytes of header).
        {"example_2004.dwg", 34624 + 32 + 100, -1, "AcDb:AcDbObjects 구역의 CRC가 맞지 않습니다"},
        // 2007: a byte of the coded file header, of the page map (at 0x480) and of the page
        // of the header variables (at 0x6C840), each against its block's parity.
        {"example_2007.dwg", 0x80 + 7, -1, "DWG 파일 머리(file header) 구역의 CRC가 맞지 않습니다"},
        {"example_2007.dwg", 0x480 + 9, -1, "페이지 맵(page map) 구역의 CRC가 맞지 않습니다"},
        {"example_2007.dwg", 0x6C840 + 40, -1, "AcDb:Header 구역의 CRC가 맞지 않습니다"},
        {"example_2007.dwg", 0x18, 1, "암호로 보호된 도면입니다"},
    };
    for (const Case& c : cases) {
        std::string bytes = readBytes(folder + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_GT(bytes.size(), c.at) << c.file;
        bytes[c.at] = c.value < 0 ? char(~bytes[c.at]) : char(c.value);
        QString error;
        EXPECT_FALSE(DwgReader::open(bytes, QLatin1String(c.file), &error)) << c.file;
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("'%1' 도면을 열 수 없습니다: ").arg(QLatin1String(c.file))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason)))
            << c.file << " at " << c.at << ": " << error.toStdString();
    }
}

// Files that pass every check but are made to cost time or memory out of proportion to their
// size. Each is refused, or read in proportion, as the same drawing without the trick is.
namespace hostile {

using cad::test::BitWriter;
using cad::test::R2000File;

// The groups of a DWG as "code text" lines; empty when it does not open, with *error set.
std::vector<std::string> groupsOf(const std::string& bytes, QString* error) {
    std::vector<std::string> out;
    auto groups = DwgReader::open(bytes, QStringLiteral("crafted.dwg"), error);
    cad::dxf::Group g;
    while (groups && groups->next(g))
        out.push_back(std::to_string(g.code) + ' ' +
                      (g.text.empty() ? std::to_string(g.real) : std::string(g.text)));
    return out;
}

R2000File sample() {
    const QString folder = cad::test::drawingsFolder();
    return R2000File(folder.isEmpty() ? std::string() : readBytes(folder + "/sample_2000.dwg"));
}

class DwgHostile : public testing::Test {
protected:
    void SetUp() override {
        if (cad::test::drawingsFolder().isEmpty())
            GTEST_SKIP() << "../shared/drawings is missing beside the project";
        QString error;
        original = groupsOf(sample().bytes(), &error);
        // The object map written anew by the tests gives the drawing the file gives.
        ASSERT_EQ(original,
                  groupsOf(readBytes(cad::test::drawingsFolder() + "/sample_2000.dwg"), &error))
            << error.toStdString();
        ASSERT_FALSE(original.empty());
    }
    std::vector<std::string> original;
};

// Objects each starting inside the one before, every one with its own handle: the bytes of
// the file would be checked and decoded once per object that covers them.
TEST_F(DwgHostile, ObjectsThatOverlapAreRefused) {
    R2000File file = sample();
    const int count = 512;
    const size_t stride = 16, length = count * stride + 64;
    std::string region(length, '\0');
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(i) * stride;
        const size_t size = length - at - 4;  // to the end of the region, less MS and CRC
        region[at] = char(size);
        region[at + 1] = char(size >> 8);
        BitWriter w;
        w.BS(0x2A);  // a dictionary
        w.RL(0);
        w.H(0, 0x1000 + uint64_t(i));
        std::copy(w.bytes().begin(), w.bytes().end(), region.begin() + long(at + 2));
    }
    const uint64_t start = file.addBytes(region);
    for (int i = 0; i < count; ++i)
        file.map.emplace_back(0x1000 + uint64_t(i), start + uint64_t(i) * stride);
    QString error;
    EXPECT_TRUE(groupsOf(file.bytes(), &error).empty());
    EXPECT_EQ(error, QStringLiteral("'crafted.dwg' 도면을 열 수 없습니다: AcDb:AcDbObjects 구역이 "
                                    "손상되었습니다"));
}

// The block table naming one block many times: the block is written once, as in the file
// that names it once.
TEST_F(DwgHostile, ABlockNamedManyTimesIsOneBlock) {
    R2000File file = sample();
    const uint64_t control = 0x1, model = 0x1F, paper = 0x50, block = 0x55;
    std::erase_if(file.map, [&](const auto& e) { return e.first == control; });
    BitWriter data, handles;
    data.BL(0);  // reactors
    data.BL(1000);
    handles.H(4, 0);  // owner
    handles.H(3, 0);  // no extension dictionary
    for (int i = 0; i < 1000; ++i)
        handles.H(2, block);
    handles.H(3, model);
    handles.H(3, paper);
    file.addObject(0x30, control, data, handles);
    QString error;
    const std::vector<std::string> groups = groupsOf(file.bytes(), &error);
    ASSERT_FALSE(groups.empty()) << error.toStdString();
    auto blocks = [](const std::vector<std::string>& g) {
        return std::count(g.begin(), g.end(), "0 BLOCK");
    };
    EXPECT_EQ(blocks(groups), blocks(original));
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "2 *Paper_Space0"),
              std::count(original.begin(), original.end(), "2 *Paper_Space0"));
}

// A 2004 section map naming the one page of a section many times: each time the page would
// be checked and decompressed again.
TEST(DwgHostile2004, APageNamedManyTimesInASectionIsRefused) {
    static const uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
    const std::string header = cad::test::sentinelSection(kHeaderSentinel, std::string(64, 'h'));
    struct Case {
        int timesNamed;
        const char* reason;
    } cases[] = {
        // Named once, the header section reads; the file has no more.
        {1, "AcDb:Classes 구역이 없습니다"},
        {1000, "AcDb:Header 구역의 크기나 위치가 파일과 맞지 않습니다"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(DwgReader::open(cad::test::r2004File({{"AcDb:Header", header, c.timesNamed}}),
                                     QStringLiteral("crafted.dwg"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("'crafted.dwg' 도면을 열 수 없습니다: ") +
                                     QString::fromUtf8(c.reason)))
            << c.timesNamed << ": " << error.toStdString();
    }
}

// A 2004 section whose map gives it more bytes than the file's decode budget (sixteen times
// the file and 16 MiB) is refused before anything is decompressed; given a size within the
// budget, the same file gets past that check and fails on its pages.
TEST(DwgHostile2004, ASectionLargerThanTheBudgetIsRefused) {
    static const uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
    const std::string header = cad::test::sentinelSection(kHeaderSentinel, std::string(64, 'h'));
    // 800 pages of 0x7400 bytes each: a section of up to 23 MiB in a file of 14 KiB.
    struct Case {
        uint64_t declaredSize;
        const char* reason;
    } cases[] = {
        {22000000, "AcDb:Header 구역을 풀면 파일의 크기에 비해 지나치게 커집니다"},
        {4000000, "AcDb:Header 구역의 크기나 위치가 파일과 맞지 않습니다"},
    };
    for (const Case& c : cases) {
        const std::string file =
            cad::test::r2004File({{"AcDb:Header", header, 800, c.declaredSize}});
        ASSERT_LT(file.size(), 16u << 10);
        QString error;
        EXPECT_FALSE(DwgReader::open(file, QStringLiteral("crafted.dwg"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("'crafted.dwg' 도면을 열 수 없습니다: ") +
                                     QString::fromUtf8(c.reason)))
            << c.declaredSize << ": " << error.toStdString();
    }
}

}  // namespace hostile

}  // namespace
