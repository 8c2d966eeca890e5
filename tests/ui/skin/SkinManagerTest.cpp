// The skin manager: which dialogs get a frame, from which file, and that nothing stays behind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "tests/common/EventWait.h"
#include "tests/ui/frame/ExampleSkin.h"
#include "ui/frame/SkinWnd.h"
#include "ui/wnd/SubclassWnd.h"
#include "ui/wnd/SubclassWndMap.h"
#include "ui/wnd/SystemMetrics.h"

namespace {

using namespace Ux;

class SkinManagerTest : public testing::Test {
protected:
    void SetUp() override {
        example::RegisterTestClasses();
        m_folder.writePicture(QStringLiteral("Frame.png"), example::FramePicture());
        m_folder.writeSkin(example::SkinXml());
    }

    SkinFolder m_folder;
    TestSkinManager m_manager{m_folder};
};

TEST(SkinManagerPlaces, SkinFolderAndFileLieBelowTheProgramsFolder) {
    SkinFolder folder(QStringLiteral("Default"));
    TestSkinManager manager(folder);
    EXPECT_EQ(manager.GetSkinFolder(), folder.program() + QStringLiteral("/Skin/Default"));
    EXPECT_EQ(manager.GetSkinFile(),
              folder.program() + QStringLiteral("/Skin/Default/Default.xml"));
}

TEST_F(SkinManagerTest, MatchingDialogGetsAFrameAtInitAndLosesItAtDestroy) {
    CDialogEx dialog(example::Template(false));
    ASSERT_TRUE(dialog.Create());
    CSkinWnd* frame = m_manager.GetFrame(&dialog);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_manager.GetFrameCount(), 1);
    EXPECT_EQ(CSubclassWndMap::Instance().Lookup(&dialog), frame);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&dialog), 1);
    EXPECT_EQ(dialog.GetStyle() & WS_CAPTION, 0u);
    // The frame picture came from the skin folder.
    ASSERT_NE(frame->GetPart(PART_TOPLEFT), nullptr);
    EXPECT_NE(frame->GetPart(PART_TOPLEFT)->picture, nullptr);

    dialog.DestroyWindow();
    EXPECT_EQ(m_manager.GetFrameCount(), 0);
    EXPECT_EQ(CSubclassWndMap::Instance().GetCount(), 0);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&dialog), 0);
}

TEST_F(SkinManagerTest, WithoutAUsableSkinTheDialogKeepsTheSystemsLook) {
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"missing", {}},
        {"malformed", "<Skin><Windows><Window Image=\"Frame.png\">"},
        {"no Skin", "<Look><Windows/></Look>"},
        {"no Windows", "<Skin><Controls/></Skin>"},
        {"no Target",
         "<Skin><Windows><Window Image=\"Frame.png\"><Target "
         "Name=\"COther\"/></Window></Windows></Skin>"},
    };
    for (const auto& test : cases) {
        const QString file = m_folder.folder() + QStringLiteral("/Default.xml");
        QFile::remove(file);
        if (!test.file.isNull())
            m_folder.writeSkin(test.file);
        CDialogEx dialog(example::Template(false));
        ASSERT_TRUE(dialog.Create()) << test.what;
        EXPECT_EQ(m_manager.GetFrameCount(), 0) << test.what;
        EXPECT_EQ(dialog.GetStyle() & WS_CAPTION, WS_CAPTION) << test.what;
        EXPECT_FALSE(dialog.windowFlags() & Qt::FramelessWindowHint) << test.what;
    }
}

TEST_F(SkinManagerTest, LongClassNamesAreComparedOnTheFirst259Characters) {
    const QString longName = QString(300, QLatin1Char('L'));
    RegisterDialogClass(longName);
    DialogTemplate longClass = example::Template(false);
    longClass.className = longName;
    const struct {
        QString target;
        bool skinned;
    } cases[] = {{longName.left(259), true}, {longName, false}, {longName.left(258), false}};
    for (const auto& test : cases) {
        m_folder.writeSkin("<Skin><Windows><Window Image=\"Frame.png\"><Target Name=\"" +
                           test.target.toLatin1() + "\"/><Parts>" + example::Parts() +
                           "</Parts></Window></Windows></Skin>");
        CDialogEx dialog(longClass);
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(m_manager.GetFrame(&dialog) != nullptr, test.skinned) << test.target.size();
    }
}

TEST_F(SkinManagerTest, TargetGivesTheBackgroundAndThePendingSize) {
    const struct {
        QByteArray target;
        COLORREF background;
        bool brush;
        SIZE pending;
    } cases[] = {
        {R"(BkColor="#FF8000" Width="500" Height="320")", RGB(255, 128, 0), true, {500, 320}},
        // Without a size the pending size is the window's when it was skinned: 200 × 150
        // units of 6 × 13.
        {R"(BkColor="0000FF")", RGB(0, 0, 255), true, {300, 244}},
        {R"(Width="")", GetSysColor(COLOR_WINDOW), false, {0, 244}},
    };
    for (const auto& test : cases) {
        m_folder.writeSkin(example::SkinXml(example::Parts(), "Frame.png", test.target));
        CDialogEx dialog(example::Template(false));
        ASSERT_TRUE(dialog.Create());
        const CSkinWnd* frame = m_manager.GetFrame(&dialog);
        ASSERT_NE(frame, nullptr) << test.target.constData();
        EXPECT_EQ(frame->GetBackgroundColour(), test.background) << test.target.constData();
        EXPECT_EQ(frame->HasBackgroundBrush(), test.brush) << test.target.constData();
        EXPECT_EQ(frame->GetPendingSize(), test.pending) << test.target.constData();
    }
}

// Sizes and places beyond any screen come down to the screen's: a window or a piece that size
// would take gigabytes to paint.
TEST_F(SkinManagerTest, SizesAndPlacesBeyondTheScreenComeDownToItsSize) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int side = std::max(screen.width(), screen.height());
    m_folder.writeSkin(example::SkinXml(
        example::Parts() + R"(<Part Name="Caption" Left="-99999999" Top="0" Width="99999999"
                                    Height="99999999" PosX="99999999" PosY="-99999999"/>)",
        "Frame.png", R"(Width="99999999" Height="99999999")"));
    CDialogEx dialog(example::Template(false));
    ASSERT_TRUE(dialog.Create());
    const CSkinWnd* frame = m_manager.GetFrame(&dialog);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPendingSize(), (SIZE{side, side}));
    const SkinPart* caption = frame->GetPart(PART_CAPTION);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->rect, (RECT{-side, 0, 0, side}));
    EXPECT_EQ(caption->posX, side);
    EXPECT_EQ(caption->posY, -side);
}

TEST_F(SkinManagerTest, SecondDialogOfTheClassIsSkinnedAfreshFromTheEditedFile) {
    CDialogEx first(example::Template(false));
    ASSERT_TRUE(first.Create());
    EXPECT_EQ(m_manager.GetFrame(&first)->GetBackgroundColour(), RGB(0, 0, 255));
    first.DestroyWindow();

    m_folder.writeSkin(example::SkinXml(example::Parts(), "Frame.png", R"(BkColor="#00FF00")"));
    CDialogEx second(example::Template(false));
    ASSERT_TRUE(second.Create());
    ASSERT_NE(m_manager.GetFrame(&second), nullptr);
    EXPECT_EQ(m_manager.GetFrame(&second)->GetBackgroundColour(), RGB(0, 255, 0));
    EXPECT_EQ(m_manager.GetFrameCount(), 1);
}

TEST_F(SkinManagerTest, ClosingAndReopeningTwoHundredTimesLeavesNothingBehind) {
    const auto cycle = [](CDialogEx& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        testenv::waitUntil([&] { return dialog.isVisible(); });
        dialog.grab();
        dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        dialog.DestroyWindow();
    };
    CDialogEx reused(example::Template(true));
    const auto both = [&] {
        cycle(reused);
        CDialogEx fresh(example::Template(false));
        cycle(fresh);
    };
    // Qt's caches (glyphs, pixmaps, the allocator's arenas) fill during the first hundred.
    for (int i = 0; i < 100; ++i)
        both();
    const long before = testenv::residentKiB();
    const int topLevels = QApplication::topLevelWidgets().size();
    for (int i = 0; i < 200; ++i)
        both();
    const long after = testenv::residentKiB();
    EXPECT_EQ(m_manager.GetFrameCount(), 0);
    EXPECT_EQ(CSubclassWndMap::Instance().GetCount(), 0);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&reused), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
    std::printf("resident memory: %ld KiB after 100 warm-up cycles, %ld KiB after 200 more\n",
                before, after);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(after - before, 1024) << "KiB";
#endif
}

}  // namespace
