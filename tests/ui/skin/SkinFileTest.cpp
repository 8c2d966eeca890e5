// The skin file's reading rules.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <optional>

#include "tests/common/TestEnvironment.h"
#include "tests/ui/HostileFiles.h"
#include "ui/skin/SkinFile.h"

namespace {

using namespace Ux;

TEST(SkinFile, BackgroundColourSkipsTheFirstCharacterAndReadsHex) {
    const struct {
        const char* text;
        COLORREF colour;
    } cases[] = {
        {"#0000FF", RGB(0, 0, 255)},
        {"0000FF", RGB(0, 0, 255)},  // read from "000FF"
        {"#GG0000", RGB(0, 0, 0)},
        {"#FF8000", RGB(255, 128, 0)},
        {"#ff8000", RGB(255, 128, 0)},
        {"#0x00FF00", RGB(0, 255, 0)},
        {"#FFFFFFFFFF", RGB(255, 255, 255)},  // past 32 bits a long saturates
        {"#", RGB(0, 0, 0)},
        {"", RGB(0, 0, 0)},
        {"＃0000FF", RGB(0, 0, 255)},  // one character, however many bytes it takes
    };
    for (const auto& test : cases)
        EXPECT_EQ(SkinFile::Colour(test.text), test.colour) << test.text;
}

TEST(SkinFile, NumbersAreReadAsAtoiReadsThem) {
    const struct {
        const char* text;
        int number;
    } cases[] = {{"12", 12},
                 {"  -40", -40},
                 {"+6", 6},
                 {"30px", 30},
                 {"", 0},
                 {"x5", 0},
                 {nullptr, 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& test : cases)
        EXPECT_EQ(SkinFile::Number(test.text), test.number) << (test.text ? test.text : "(none)");
}

class SkinSearch : public testing::Test {
protected:
    // The Window element's Image and the Target's BkColor tell which matched.
    QString Match(const QByteArray& windows, const QString& className) {
        const QString path = testenv::root() + QStringLiteral("/search.xml");
        testenv::writeFile(path, "<Skin><Windows>" + windows + "</Windows></Skin>");
        EXPECT_TRUE(m_file.Load(path));
        const SkinFile::WindowMatch match = m_file.FindWindow(className);
        if (!match.window)
            return QStringLiteral("none");
        return SkinFile::Text(match.window, "Image") + QLatin1Char('/') +
               SkinFile::Text(match.target, "BkColor");
    }
    SkinFile m_file;
};

TEST_F(SkinSearch, WindowsAndTargetsAreSearchedInOrderWithTheirStops) {
    const struct {
        const char* windows;
        const char* found;
    } cases[] = {
        {R"(<Window Image="a"><Target Name="CLoginDlg" BkColor="1"/></Window>)", "a/1"},
        // The first of two matches wins.
        {R"(<Window Image="a"><Target Name="CLoginDlg" BkColor="1"/><Target Name="CLoginDlg" BkColor="2"/></Window>
            <Window Image="b"><Target Name="CLoginDlg" BkColor="3"/></Window>)",
         "a/1"},
        // A Window without Image ends the search, even before a match.
        {R"(<Window><Target Name="CLoginDlg" BkColor="1"/></Window>
            <Window Image="b"><Target Name="CLoginDlg" BkColor="2"/></Window>)",
         "none"},
        {R"(<Window Image="a"><Target Name="COther"/></Window><Window/>
            <Window Image="c"><Target Name="CLoginDlg" BkColor="3"/></Window>)",
         "none"},
        // A Target without Name hides a later match in its Window, not in the next one.
        {R"(<Window Image="a"><Target BkColor="1"/><Target Name="CLoginDlg" BkColor="2"/></Window>
            <Window Image="b"><Target Name="CLoginDlg" BkColor="3"/></Window>)",
         "b/3"},
        // Names compare case-sensitively.
        {R"(<Window Image="a"><Target Name="cLoginDlg" BkColor="1"/></Window>)", "none"},
        // An empty Image is still an Image.
        {R"(<Window Image=""><Target Name="CLoginDlg" BkColor="1"/></Window>)", "/1"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Match(test.windows, QStringLiteral("CLoginDlg")), QString::fromUtf8(test.found))
            << test.windows;
}

TEST_F(SkinSearch, NamesCompareOverTwoHundredSixtyCharacters) {
    const QByteArray prefix(259, 'D');
    const QByteArray windows =
        R"(<Window Image="a"><Target Name=")" + prefix + "X" + R"(" BkColor="1"/></Window>)";
    // Equal over the first 260 characters is equal.
    EXPECT_EQ(Match(windows, QString::fromLatin1(prefix + "X" + "tail")), QStringLiteral("a/1"));
    EXPECT_EQ(Match(windows, QString::fromLatin1(prefix + "Y")), QStringLiteral("none"));
}

TEST(SkinFileLoading, MissingOrMalformedFilesDoNotLoad) {
    SkinFile file;
    EXPECT_FALSE(file.Load(testenv::root() + QStringLiteral("/missing.xml")));
    testenv::writeFile(testenv::root() + QStringLiteral("/broken.xml"), "<Skin><Windows></Skin>");
    EXPECT_FALSE(file.Load(testenv::root() + QStringLiteral("/broken.xml")));
    EXPECT_EQ(file.Root(), nullptr);
    testenv::writeFile(testenv::root() + QStringLiteral("/korean 스킨.xml"),
                       "<Skin><Windows/></Skin>");
    EXPECT_TRUE(file.Load(testenv::root() + QStringLiteral("/korean 스킨.xml")));
    EXPECT_NE(file.Section("Windows"), nullptr);
    EXPECT_EQ(file.Section("Controls"), nullptr);
}

// A skin file that is a FIFO, a device or larger than any skin is a missing one, and costs no
// wait: a start-up that read it would hang, or fill the memory.
TEST(SkinFileLoading, FifosDevicesAndOversizeFilesAreMissingSkinsAndCostNoWait) {
    const QString path = testenv::root() + QStringLiteral("/Default.xml");
    const QByteArray skin = "<Skin><Windows/></Skin><!-- the rest is padding -->";
    testenv::forEachHostileFile(path, skin, [&] {
        SkinFile file;
        EXPECT_FALSE(file.Load(path));
        EXPECT_EQ(file.Root(), nullptr);
    });
    testenv::writeOversize(path, skin, SkinFile::kMaxFileSize);
    EXPECT_TRUE(SkinFile().Load(path)) << "16 MiB is a skin still";
}

}  // namespace
