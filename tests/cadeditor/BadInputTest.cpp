// Files that are not good DXF: each fails with a message naming the file and the reason (for
// damaged files the line where reading stopped); none crashes, none is half read.

#include <gtest/gtest.h>

#include <random>

#include <QDir>
#include <QFileInfo>

#include "cadeditor/formats/DxfReader.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// Builds a small valid drawing for the tests to damage. It mixes kinds of entity with different
// structures, so that a cut or a changed byte can fall into a polyline's vertices, a hatch's
// boundary or a reference to block B.
std::string goodDrawing() {
    Drawing d;
    d.layers = layer("A", 1);
    d.blocks = block("B", 0, 0, groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}}));
    // Five rounds of a line, a polyline, an insert, a hatch and a text give 25 entities. The
    // circle belongs to the block and is not among them.
    for (int i = 0; i < 5; ++i)
        d.entities +=
            groups(
                {{0, "LINE"}, {8, "A"}, {10, std::to_string(i)}, {20, "0"}, {11, "5"}, {21, "5"}}) +
            groups({{0, "LWPOLYLINE"},
                    {8, "0"},
                    {90, "2"},
                    {10, "0"},
                    {20, "0"},
                    {42, "0.5"},
                    {10, "3"},
                    {20, "4"}}) +
            groups({{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "1"}, {20, "1"}}) +
            groups({{0, "HATCH"},
                    {8, "0"},
                    {2, "SOLID"},
                    {70, "1"},
                    {91, "1"},
                    {92, "2"},
                    {72, "0"},
                    {73, "1"},
                    {93, "3"},
                    {10, "0"},
                    {20, "0"},
                    {10, "1"},
                    {20, "0"},
                    {10, "1"},
                    {20, "1"},
                    {97, "0"},
                    {75, "1"}}) +
            groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "note"}});
    return d.build();
}

}  // namespace

// The counterpart of the tests below: as the whole drawing reads, their failures come from the
// damage and not from the fixture.
TEST(cadBadInput, TheGoodDrawingReads) {
    QString error;
    auto doc = cad::DxfReader::readBytes(goodDrawing(), QStringLiteral("good.dxf"), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->modelSpace().size(), 25u);
}

TEST(cadBadInput, TruncatedAtTwentyPointsFailsWithTheLine) {
    const std::string good = goodDrawing();
    for (int i = 1; i <= 20; ++i) {
        // Dividing by 21 leaves out both ends: for 2100 bytes the cuts fall at 100, 200 and so on
        // up to 2000, so the file is neither empty nor whole.
        const size_t cut = good.size() * i / 21;
        QString error;
        auto doc =
            cad::DxfReader::readBytes(good.substr(0, cut), QStringLiteral("cut.dxf"), &error);
        EXPECT_FALSE(doc) << "cut at " << cut;
        EXPECT_TRUE(error.contains(QStringLiteral("cut.dxf"))) << error.toStdString();
        // The Korean for "th line", the part of the message that follows the line number.
        EXPECT_TRUE(error.contains(QStringLiteral("번째 줄"))) << error.toStdString();
    }
}

TEST(cadBadInput, ValuesThatAreNoNumbersStopAtTheirLine) {
    for (const char* value : {"nan", "inf", "-inf", "12abc", "1,5", ""}) {
        const std::string bytes = groups({{0, "SECTION"},
                                          {2, "ENTITIES"},
                                          {0, "LINE"},
                                          {8, "0"},
                                          {10, value},
                                          {20, "0"},
                                          {0, "ENDSEC"},
                                          {0, "EOF"}});
        QString error;
        EXPECT_FALSE(cad::DxfReader::readBytes(bytes, QStringLiteral("big.dxf"), &error)) << value;
        EXPECT_TRUE(error.contains(QStringLiteral("10번째 줄"))) << error.toStdString();
    }
}

TEST(cadBadInput, SeededByteFlipsNeverCrash) {
    const std::string good = goodDrawing();
    // A fixed seed gives the same 300 files on every run, so a failure can be repeated.
    std::mt19937 random(20241221);
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        // One to eight bytes are replaced. A byte may be hit twice or get its old value again, so
        // a round can leave the drawing readable.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        QString error;
        auto doc = cad::DxfReader::readBytes(bytes, QStringLiteral("flipped.dxf"), &error);
        // Both outcomes are allowed, as a changed byte may only alter a text or a digit. What
        // counts is that a failure comes with a message.
        if (!doc) {
            ++failed;
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // If no round failed, the damage would not have reached anything the reader checks.
    EXPECT_GT(failed, 0);
}

TEST(cadBadInput, FilesThatAreNoDxfSayWhatTheyAre) {
    const QString folder = QDir(testenv::root()).filePath(QStringLiteral("a folder.dxf"));
    QDir().mkpath(folder);
    struct Case {
        QString path;
        const char* reason;
    } cases[] = {
        {writeTemporary(QStringLiteral("empty.dxf"), ""), "빈 파일"},
        {writeTemporary(QStringLiteral("house.dwg"), std::string("AC1027\0\0\0\0\x01\x02", 12)),
         "DWG"},
        {writeTemporary(QStringLiteral("bin.dxf"),
                        std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24)),
         "중간에 끝납니다"},
        {writeTemporary(QStringLiteral("photo.dxf"),
                        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         "알 수 없는 형식"},
        {folder, "폴더"},
        {QDir(testenv::root()).filePath(QStringLiteral("missing.dxf")), "없습니다"},
        {QDir(testenv::root()).filePath(QString(5000, QLatin1Char('n')) + QStringLiteral(".dxf")),
         "너무 깁니다"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(cad::DxfReader::readFile(c.path, &error)) << c.path.left(80).toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QFileInfo(c.path).fileName().left(60))) << error.toStdString();
    }
}

TEST(cadBadInput, HugeAnglesAndParametersRead) {
    // At 1e18 neighbouring doubles lie 128 apart, and taking off 360 again and again would need
    // nearly 3e15 steps, so a reader that brings angles into range that way would hang here. Both
    // entities also have an end below their start.
    const std::string bytes =
        groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ELLIPSE"}, {8, "0"},      {10, "0"},
                {20, "0"},      {11, "2"},       {21, "0"},      {40, "0.5"},   {41, "1e18"},
                {42, "-3"},     {0, "ARC"},      {8, "0"},       {10, "0"},     {20, "0"},
                {40, "1"},      {50, "1e18"},    {51, "-1e18"},  {0, "ENDSEC"}, {0, "EOF"}});
    QString error;
    auto doc = cad::DxfReader::readBytes(bytes, QStringLiteral("angles.dxf"), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->modelSpace().size(), 2u);
    // The huge angles must still give curves with a place in the drawing, not an empty box.
    EXPECT_FALSE(doc->extents().isEmpty());
}
