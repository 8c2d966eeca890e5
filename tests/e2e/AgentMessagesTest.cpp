// Relayed messages as a member meets them on a desktop: several at once come one popup after
// another, each read, clicked and reported, and the service hears that they arrived only once
// they were shown.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/common/EventWait.h"
#include "tests/e2e/AgentDesktop.h"

using namespace testenv;

namespace {

const QString kSignedIn = QStringLiteral("미르온에 로그인 되었습니다. (01012345678)");
// The Message look of TaskbarNotifier.xml: its size, and where its title is written.
const QSize kPopupSize(320, 140);
const QRect kTitle(16, 38, 288, 26);
// Below the caption: the title, a rule, the message.
const QRect kBody(0, 32, 320, 108);
// A stretch of the look's caption with nothing written on it.
const QRect kPlainCaption(100, 4, 160, 22);

class AgentMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.session().isRunning());
        ASSERT_TRUE(desktop.server().isRunning()) << desktop.server().errorOutput().toStdString();
        look = QImage(QStringLiteral(SKIN_FOLDER "/TaskbarNotifier.png"))
                   .convertToFormat(QImage::Format_RGB32)
                   .copy(QRect(QPoint(0, 0), kPopupSize));
    }

    int queue(const QString& title) {
        const QJsonObject message{{"mobile", kDemoMobile},
                                  {"title", title},
                                  {"message", QStringLiteral("본문입니다")},
                                  {"link", QStringLiteral("https://www.orvelle.com/")}};
        const auto answer = desktop.server().client()->Post(
            "/__devserver/messages", QJsonDocument(message).toJson().toStdString(),
            "application/json");
        EXPECT_TRUE(answer && answer->status == 201);
        return answer ? QJsonDocument::fromJson(QByteArray::fromStdString(answer->body))
                            .object()
                            .value(QStringLiteral("id"))
                            .toInt()
                      : 0;
    }

    // The popup wholly on the screen, at the right edge above the tray host: its place, or an
    // empty rectangle while none shows (or one is still fading).
    QRect popup(QImage* screen = nullptr) {
        const QImage shown = desktop.session().screenshot().convertToFormat(QImage::Format_RGB32);
        if (screen)
            *screen = shown;
        const int left = shown.width() - kPopupSize.width();
        const auto showsLook = [&](QPoint origin) {
            for (int y = kPlainCaption.top(); y <= kPlainCaption.bottom(); ++y)
                for (int x = kPlainCaption.left(); x <= kPlainCaption.right(); ++x)
                    if (shown.pixel(origin + QPoint(x, y)) != look.pixel(x, y))
                        return false;
            return true;
        };
        for (int bottom = shown.height(); bottom > shown.height() - 120; --bottom) {
            const QRect place(QPoint(left, bottom - kPopupSize.height()), kPopupSize);
            if (showsLook(place.topLeft()))
                return place;
        }
        return {};
    }

    // The title of the popup that shows now, as tesseract reads it: the first line below the
    // caption (the message under the rule is the second).
    QString title(const QImage& screen, const QRect& place) {
        return screenTexts(readScreenText(screen.copy(kBody.translated(place.topLeft())))).value(0);
    }

    QJsonArray polls() const { return desktop.requests("/sms/relayed-messages/"); }

    AgentDesktop desktop;
    QImage look;
};

}  // namespace

TEST_F(AgentMessages, MessagesQueuedWhileSignedOutComeOneAfterAnotherEachClickedAndReported) {
    // Long enough for a letter tesseract misreads, distinct enough to tell apart.
    const QStringList titles = {QStringLiteral("견적 요청서가 새로 도착했습니다"),
                                QStringLiteral("도면 한 장이 검토를 기다립니다"),
                                QStringLiteral("오후 회의가 곧 시작될 예정입니다"),
                                QStringLiteral("새 공지사항을 꼭 확인해 주세요")};
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(queue(titles[i]));

    // Signed out, the member signs in with the login window's button.
    desktop.storeAccount(kDemoMobile, kDemoPassword, false);
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온")));
    const quint32 login = desktop.agentWindowNamed(QStringLiteral("미르온"));
    ASSERT_TRUE(waitUntil(
        [&] { return desktop.session().windowGeometry(login).size() == QSize(578, 675); }));
    desktop.session().click(desktop.session().windowGeometry(login).topLeft() + QPoint(290, 318));
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn)) << desktop.appLog().toStdString();

    // Without a compositor the popups neither fade nor blink between them: the next one is
    // told from the one before by its title's pixels.
    QStringList seen;
    QImage previousTitle;
    const auto titlePixels = [](const QImage& screen, const QRect& place) {
        return screen.copy(kTitle.translated(place.topLeft()));
    };
    const auto showsNext = [&](QRect* place, QImage* screen) {
        *place = popup(screen);
        return !place->isEmpty() &&
               (previousTitle.isNull() || titlePixels(*screen, *place) != previousTitle);
    };
    for (int shown = 0; shown < 4; ++shown) {
        SCOPED_TRACE(shown + 1);
        QRect place;
        QImage screen;
        const bool came = waitUntil([&] { return showsNext(&place, &screen); }, 15000);
        if (!came)
            desktop.keepScreenshot(screen, QStringLiteral("message-%1-missing.png").arg(shown + 1));
        ASSERT_TRUE(came) << "popup " << shown + 1 << " did not come; seen "
                          << seen.join(u'|').toStdString();
        previousTitle = titlePixels(screen, place);
        seen << title(screen, place);
        desktop.keepScreenshot(screen.copy(place), QStringLiteral("message-%1.png").arg(shown + 1));
        if (shown == 0) {
            // One more while the first shows: it comes after those before it.
            ids.push_back(queue(titles[3]));
        }
        if (shown < 2) {
            // Until all of the first reply's messages were shown, the service is not asked
            // again: its cursor would acknowledge them.
            EXPECT_EQ(polls().size(), 1) << "popup " << shown + 1;
        }
        desktop.session().click(place.topLeft() + QPoint(160, 100));
        if (shown == 1) {
            // The pointer resting on it holds it past its time, and it stays its whole time
            // once the pointer has gone.
            pumpEvents(5000);
            QImage still;
            EXPECT_FALSE(showsNext(&place, &still) || place.isEmpty()) << "gone under the pointer";
            desktop.session().mouseMove(QPoint(10, 10));
            QElapsedTimer leaving;
            leaving.start();
            ASSERT_TRUE(waitUntil([&] { return showsNext(&place, &still) || place.isEmpty(); }));
            EXPECT_GE(leaving.elapsed(), 3000 - 100) << "its whole time after the pointer left";
        }
        desktop.session().mouseMove(QPoint(10, 10));
    }
    EXPECT_TRUE(waitUntil([&] { return popup().isEmpty(); })) << "the last goes too";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(readsAs(seen[i], titles[i]))
            << seen[i].toStdString() << " for " << titles[i].toStdString();

    // Each click reported its own message's reception.
    ASSERT_TRUE(waitUntil([&] { return desktop.requests("/sms/redis-reception/").size() == 4; }));
    const QJsonArray reports = desktop.requests("/sms/redis-reception/");
    for (int i = 0; i < 4; ++i) {
        const QJsonObject query = reports[i].toObject().value(QStringLiteral("query")).toObject();
        EXPECT_EQ(query.value(QStringLiteral("id")).toString(), QString::number(ids[size_t(i)]));
        EXPECT_EQ(query.value(QStringLiteral("confirm")).toString(), QStringLiteral("y"));
    }
    // The second poll sent the cursor of the first reply, which held three messages, and got
    // the fourth.
    const QJsonArray asked = polls();
    ASSERT_GE(asked.size(), 2);
    const auto cursorOf = [&](int poll) {
        return asked[poll]
            .toObject()
            .value(QStringLiteral("query"))
            .toObject()
            .value(QStringLiteral("cursor"))
            .toString();
    };
    EXPECT_EQ(cursorOf(0), QString());
    EXPECT_TRUE(cursorOf(1).endsWith(QStringLiteral("-3"))) << cursorOf(1).toStdString();
}
