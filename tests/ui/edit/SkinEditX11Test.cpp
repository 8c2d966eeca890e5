// The skinned edit boxes of the login window on a real X server: typed with xdotool, their
// clipboard read and written by another program (xclip), Korean composed as an input method
// hands it over.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QProcess>
#include <QWindow>

#include "tests/common/X11Environment.h"
#include "tests/ui/SkinFolder.h"
#include "tests/ui/SkinnedLoginDialog.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

constexpr COLORREF kBorder = RGB(206, 213, 227);
constexpr COLORREF kHoverBorder = RGB(196, 203, 218);

class SkinEditX11Test : public testing::Test {
protected:
    void SetUp() override {
        RegisterLoginDialogClass();
        m_skin.copyFrom(QStringLiteral(ORVELLE_SKIN_DIR));
        x11().mouseMove(QPoint(5, 5));
        ASSERT_TRUE(m_dialog.Create());
        m_dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(waitUntil(
            [&] { return m_dialog.isVisible() && m_dialog.windowHandle()->isExposed(); }));
        ASSERT_TRUE(x11().waitForWindow(m_dialog.winId(), m_dialog.geometry()));
        pumpEvents(300);
    }
    void TearDown() override {
        for (QProcess* owner : {&m_clipboardOwner, &m_primaryOwner})
            if (owner->state() != QProcess::NotRunning) {
                owner->kill();
                owner->waitForFinished();
            }
    }

    // Another program owns the selection ("clipboard" or "primary") with text, as a member's
    // browser would after a copy.
    bool Offer(const QString& selection, const QString& text) {
        QProcess& owner = selection == QLatin1String("primary") ? m_primaryOwner : m_clipboardOwner;
        owner.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), selection,
                     QStringLiteral("-in")});
        if (!owner.waitForStarted())
            return false;
        owner.write(text.toUtf8());
        owner.closeWriteChannel();
        return waitUntil([&] { return Read(selection) == text; });
    }
    // The selection's text as another program reads it; this process answers meanwhile.
    static QString Read(const QString& selection) {
        QProcess reader;
        reader.start(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), selection, QStringLiteral("-out")});
        if (!reader.waitForStarted() ||
            !waitUntil([&] { return reader.state() == QProcess::NotRunning; }, 5000))
            return QStringLiteral("(no answer)");
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
    static bool Type(const QString& text) { return x11().type(text); }
    static bool Key(const QString& keys) { return x11().key(keys); }
    static QPoint Global(const QWidget& control, QPoint local) {
        return control.mapToGlobal(local);
    }
    static COLORREF At(QPoint point) { return FromQRgb(x11().screenshot().pixel(point)); }
    static void Save(const QImage& image, const QString& name) {
        const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
    }
    // Clicks into a box and waits for its focus.
    bool Focus(CSkinEdit& box) {
        return x11().click(Global(box, box.rect().center())) &&
               waitUntil([&] { return box.hasFocus(); });
    }

    SkinFolder m_skin{QStringLiteral("Default")};
    TestSkinManager m_manager{m_skin};
    SkinnedLoginDialog m_dialog{m_skin.folder() + QStringLiteral("/Default.xml")};
    QProcess m_clipboardOwner;
    QProcess m_primaryOwner;
};

TEST_F(SkinEditX11Test, BorderLightsUnderThePointerAndWithTheFocus) {
    CSkinEdit& box = m_dialog.m_password;
    const QPoint corner = Global(box, QPoint(0, 0));
    EXPECT_EQ(At(corner), kBorder);
    ASSERT_TRUE(x11().mouseMove(Global(box, box.rect().center())));
    EXPECT_TRUE(waitUntil([&] { return At(corner) == kHoverBorder; }));
    ASSERT_TRUE(x11().mouseMove(Global(box, box.rect().center()) + QPoint(0, 60)));
    EXPECT_TRUE(waitUntil([&] { return At(corner) == kBorder; }));
    ASSERT_TRUE(Focus(box));
    ASSERT_TRUE(x11().mouseMove(QPoint(5, 5)));
    pumpEvents(200);
    EXPECT_EQ(At(corner), kHoverBorder);
}

TEST_F(SkinEditX11Test, TypingAndPastingStopAtTheLimit) {
    CSkinEdit& box = m_dialog.m_mobile;
    box.SetLimitText(20);
    ASSERT_TRUE(Focus(box));
    ASSERT_TRUE(Type(QStringLiteral("0101234567890123456789")));
    EXPECT_TRUE(waitUntil([&] { return box.GetWindowText().size() == 20; }));
    pumpEvents(200);
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("01012345678901234567"));

    const QString forty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    ASSERT_TRUE(Offer(QStringLiteral("clipboard"), forty));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+v")));
    EXPECT_TRUE(waitUntil([&] { return box.GetWindowText() == forty.left(20); }))
        << box.GetWindowText().toStdString();
}

TEST_F(SkinEditX11Test, CutPutsTheSelectionOnTheClipboardButNeverAPassword) {
    ASSERT_TRUE(Offer(QStringLiteral("clipboard"), QStringLiteral("from the browser")));
    ASSERT_TRUE(Offer(QStringLiteral("primary"), QStringLiteral("selected elsewhere")));

    CSkinEdit& password = m_dialog.m_password;
    ASSERT_TRUE(Focus(password));
    ASSERT_TRUE(Type(QStringLiteral("hunter2")));
    ASSERT_TRUE(waitUntil([&] { return password.GetWindowText() == QLatin1String("hunter2"); }));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+x")));
    EXPECT_TRUE(waitUntil([&] { return password.GetWindowText().isEmpty(); }));
    EXPECT_EQ(Read(QStringLiteral("clipboard")), QStringLiteral("from the browser"));
    // Selecting it with the pointer does not make it the X selection either.
    ASSERT_TRUE(Type(QStringLiteral("hunter2")));
    ASSERT_TRUE(waitUntil([&] { return password.GetWindowText() == QLatin1String("hunter2"); }));
    const QPoint start = Global(password, QPoint(3, password.height() / 2));
    ASSERT_TRUE(x11().mouseMove(start));
    ASSERT_TRUE(x11().mouseDown());
    ASSERT_TRUE(x11().mouseMove(start + QPoint(150, 0)));
    ASSERT_TRUE(x11().mouseUp());
    EXPECT_TRUE(waitUntil([&] { return password.hasSelectedText(); }));
    pumpEvents(200);
    EXPECT_EQ(Read(QStringLiteral("primary")), QStringLiteral("selected elsewhere"));
    EXPECT_EQ(Read(QStringLiteral("clipboard")), QStringLiteral("from the browser"));

    // The number box's cut goes to the clipboard, where other programs read it.
    CSkinEdit& mobile = m_dialog.m_mobile;
    ASSERT_TRUE(Focus(mobile));
    ASSERT_TRUE(Type(QStringLiteral("01098765432")));
    ASSERT_TRUE(waitUntil([&] { return mobile.GetWindowText().size() == 11; }));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+x")));
    EXPECT_TRUE(waitUntil([&] { return mobile.GetWindowText().isEmpty(); }));
    EXPECT_EQ(Read(QStringLiteral("clipboard")), QStringLiteral("01098765432"));
}

TEST_F(SkinEditX11Test, KoreanFromAnInputMethodIsShownWhileComposedAndStoredWhenCommitted) {
    CSkinEdit& box = m_dialog.m_mobile;
    ASSERT_TRUE(Focus(box));
    // What an input method does: its events go to the application's focus object.
    const auto compose = [](const QString& preedit, const QString& commit) {
        QObject* target = QGuiApplication::focusObject();
        if (!target)
            return false;
        QInputMethodEvent event(
            preedit, {{QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1, {}}});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(target, &event);
        return true;
    };
    ASSERT_TRUE(compose(QStringLiteral("김"), {}));
    ASSERT_TRUE(compose(QStringLiteral("ㅊ"), QStringLiteral("김")));
    ASSERT_TRUE(compose(QStringLiteral("철"), {}));
    pumpEvents(300);
    const QImage screen = x11().screenshot();
    Save(screen, QStringLiteral("login-korean-composing.png"));
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("김"));
    // Both syllables on the screen, in the text line: ink across more than one character.
    int inkLeft = box.width();
    int inkRight = -1;
    const RECT line = box.GetTextRect();
    for (int y = line.top; y < line.bottom; ++y)
        for (int x = 1; x < box.width() - 1; ++x)
            if (qGray(screen.pixel(Global(box, QPoint(x, y)))) < 120) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    EXPECT_GT(inkRight - inkLeft, QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("김")));
    ASSERT_TRUE(compose({}, QStringLiteral("철")));
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("김철"));
    // Typing goes on after it.
    ASSERT_TRUE(Type(QStringLiteral("010")));
    EXPECT_TRUE(waitUntil([&] { return box.GetWindowText() == QStringLiteral("김철010"); }))
        << box.GetWindowText().toStdString();
}

}  // namespace
