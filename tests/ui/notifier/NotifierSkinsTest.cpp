// TaskbarNotifier.xml as the notifier reads it: which looks it keeps, and what each holds.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "tests/common/TestEnvironment.h"
#include "ui/notifier/TaskbarNotifier.h"

namespace {

using namespace Ux;

class NotifierSkinsTest : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(m_folder + QStringLiteral("/folder.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(m_folder + QStringLiteral("/p.png"), "PNG");
        testenv::writeFile(m_folder + QStringLiteral("/broken.png"), "not a picture");
    }

    // Loads TaskbarNotifiers holding these elements.
    bool Load(const QByteArray& elements) {
        testenv::writeFile(File(), "<Skin><Controls><TaskbarNotifiers>" + elements +
                                       "</TaskbarNotifiers></Controls></Skin>");
        return m_notifier.LoadNotifierSkins(File());
    }
    QString File() const { return m_folder + QStringLiteral("/TaskbarNotifier.xml"); }
    const NotifierSkin* Look(const QString& name) const {
        const auto found = m_notifier.GetNotifierSkins().find(name);
        return found == m_notifier.GetNotifierSkins().end() ? nullptr : found->second.get();
    }
    int Count() const { return static_cast<int>(m_notifier.GetNotifierSkins().size()); }

    QString m_folder = testenv::root() + QStringLiteral("/skins");
    CTaskbarNotifier m_notifier;
};

constexpr char kGood[] =
    R"(<TaskbarNotifier Name="Good" Image="p.png" Left="0" Top="0" Width="40" Height="30"/>)";

TEST_F(NotifierSkinsTest, AFileWithoutUsableLooksLoadsAnEmptyTable) {
    EXPECT_TRUE(Load(""));
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(
        Load(R"(<TaskbarNotifier Name="NoHeight" Image="p.png" Left="0" Top="0" Width="4"/>)"));
    EXPECT_EQ(Count(), 0);
}

TEST_F(NotifierSkinsTest, AFailedLoadLeavesTheTableEmpty) {
    const struct {
        const char* what;
        QByteArray content;  // empty: no file at all
    } cases[] = {
        {"missing file", {}},
        {"not XML", "<Skin><Controls>"},
        {"no Controls", "<Skin><TaskbarNotifiers/></Skin>"},
        {"no TaskbarNotifiers", "<Skin><Controls/></Skin>"},
        {"no Skin", "<Controls><TaskbarNotifiers/></Controls>"},
    };
    for (const auto& failing : cases) {
        ASSERT_TRUE(Load(kGood));
        ASSERT_EQ(Count(), 1);
        QFile::remove(File());
        if (!failing.content.isEmpty())
            testenv::writeFile(File(), failing.content);
        EXPECT_FALSE(m_notifier.LoadNotifierSkins(File())) << failing.what;
        EXPECT_EQ(Count(), 0) << failing.what;
    }
    ASSERT_TRUE(Load(kGood));
    EXPECT_FALSE(m_notifier.LoadNotifierSkins(m_folder));  // a folder
    EXPECT_EQ(Count(), 0);
}

TEST_F(NotifierSkinsTest, UnusableLooksAreSkippedAndTheOthersKept) {
    EXPECT_TRUE(Load(QByteArray(kGood) +
                     R"(<TaskbarNotifier Name="NoImage" Left="0" Top="0" Width="4" Height="4"/>
        <TaskbarNotifier Name="Missing" Image="gone.png" Left="0" Top="0" Width="4" Height="4"/>
        <TaskbarNotifier Name="Folder" Image="folder.png" Left="0" Top="0" Width="4" Height="4"/>
        <TaskbarNotifier Name="" Image="p.png" Left="0" Top="0" Width="4" Height="4"/>
        <TaskbarNotifier Name="Broken" Image="broken.png" Left="0" Top="0" Width="4" Height="4"/>)"));
    EXPECT_EQ(Count(), 2);
    ASSERT_NE(Look(QStringLiteral("Good")), nullptr);
    EXPECT_EQ(Look(QStringLiteral("Good"))->m_bitmap.GetSize(), (SIZE{40, 30}));
    // A picture that cannot be decoded still makes a look, which draws only its texts.
    ASSERT_NE(Look(QStringLiteral("Broken")), nullptr);
    EXPECT_FALSE(Look(QStringLiteral("Broken"))->m_bitmap.HasBitmap());
}

TEST_F(NotifierSkinsTest, TheLaterOfTwoLooksWithOneNameWins) {
    EXPECT_TRUE(Load(R"(
        <TaskbarNotifier Name="Twice" Image="p.png" Left="0" Top="0" Width="40" Height="30"
                         EnableLink="True"><Title Left="1" Top="2" Width="3" Height="4"/>
        </TaskbarNotifier>
        <TaskbarNotifier Name="Twice" Image="p.png" Left="0" Top="0" Width="20" Height="10">
          <Title Left="5" Top="6" Width="7" Height="8"/>
        </TaskbarNotifier>)"));
    ASSERT_EQ(Count(), 1);
    const NotifierSkin* look = Look(QStringLiteral("Twice"));
    EXPECT_FALSE(look->m_bEnableLink);
    EXPECT_EQ(look->m_rcTitle, (RECT{5, 6, 12, 14}));
    EXPECT_EQ(look->m_bitmap.GetSize(), (SIZE{20, 10}));
}

TEST_F(NotifierSkinsTest, OnlyTrueSwitchesTheLinkOn) {
    const struct {
        const char* attribute;
        bool on;
    } cases[] = {{R"(EnableLink="True")", true},
                 {R"(EnableLink="true")", false},
                 {R"(EnableLink="TRUE")", false},
                 {R"(EnableLink="1")", false},
                 {"", false}};
    for (const auto& link : cases) {
        ASSERT_TRUE(Load(QByteArray(R"(<TaskbarNotifier Name="L" Image="p.png" Left="0" Top="0" )"
                                    R"(Width="4" Height="4" )") +
                         link.attribute + "/>"));
        ASSERT_NE(Look(QStringLiteral("L")), nullptr);
        EXPECT_EQ(Look(QStringLiteral("L"))->m_bEnableLink, link.on) << link.attribute;
    }
}

TEST_F(NotifierSkinsTest, NumbersReadAsAtoiReadsThem) {
    EXPECT_TRUE(Load(R"(
        <TaskbarNotifier Name="N" Image="p.png" Left="2" Top="3" Width="abc" Height="10">
          <CloseButton Left=" 12" Top="-3" Width="7px" Height="+5"/>
          <Message Left="1" Top="1" Width="wide" Height="9"/>
          <Title Left="1" Top="1" Width="9"/>
        </TaskbarNotifier>)"));
    const NotifierSkin* look = Look(QStringLiteral("N"));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->m_rcCloseBtn, (RECT{12, -3, 19, 2}));
    // A width that does not start like a number is 0: an empty rectangle, an empty picture.
    EXPECT_TRUE(look->m_rcText.IsRectEmpty());
    EXPECT_EQ(look->m_rcText, (RECT{1, 1, 1, 10}));
    EXPECT_FALSE(look->m_bitmap.HasBitmap());
    // A child without all four numbers leaves its rectangle empty.
    EXPECT_EQ(look->m_rcTitle, RECT{});
}

}  // namespace
