// Damaged and refused DWG files: cut short, bytes flipped, newer or older than the reader
// knows, password-protected, sections failing their checks. Each fails with a sentence that
// names the file and the reason, or opens; none crashes or hangs.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include <QFileInfo>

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

}  // namespace
