// The opened-file notification, received by an outside program that publishes its window in the
// shared block as the service's program does. These tests share the block's one name and run
// one at a time.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "platform/shm/SharedMemory.h"
#include "tests/common/TestEnvironment.h"
#include "tests/platform/PeerProcess.h"
#include "viewer/FileOpenedNotice.h"

namespace {

struct Received {
    QString from;
    QString kind;
    QString text;
    qsizetype bytes = 0;
};

// "copy FROM KIND HEX" as the peer prints it, the bytes read as UTF-16LE.
Received parseCopy(const QString& line) {
    const QStringList fields = line.split(u' ');
    if (fields.size() != 4 || fields[0] != QLatin1String("copy"))
        return {QStringLiteral("unexpected: ") + line, {}, {}, 0};
    const QByteArray bytes = QByteArray::fromHex(fields[3].toLatin1());
    return {fields[1], fields[2], QStringDecoder(QStringDecoder::Utf16LE)(bytes), bytes.size()};
}

QString makeFile(const QString& name) {
    const QString path = testenv::root() + QStringLiteral("/drawings/") + name;
    testenv::writeFile(path, "0\nSECTION\n");
    return path;
}

class OutsideWindow : public ::testing::Test {
protected:
    void startPeer(int blockSize = 4) {
        peer = std::make_unique<PeerProcess>(
            QStringList{QStringLiteral("window"), QString::number(blockSize)},
            QStringLiteral(VIEWER_PEER));
        ASSERT_EQ(peer->nextLine(), QStringLiteral("ready"));
    }
    void TearDown() override {
        if (peer)
            peer->stop();
        platform::SharedMemory::remove(QLatin1String(kMainHandleBlockName));
    }

    // The notification of an existing file, which must be the next thing the peer received:
    // so nothing reached it before.
    void expectNextIsNotificationOf(const QString& path) {
        NotifyFileOpened(path);
        const Received got = parseCopy(peer->nextLine());
        EXPECT_EQ(got.kind, QStringLiteral("103"));
        EXPECT_EQ(got.from, QStringLiteral("00000000"));
        EXPECT_EQ(got.bytes, got.text.size() * 2) << "no terminating zero";
        const QJsonDocument json = QJsonDocument::fromJson(got.text.toUtf8());
        ASSERT_TRUE(json.isObject()) << got.text.toStdString();
        EXPECT_EQ(json.object().value(QStringLiteral("ok")), QJsonValue(true));
        EXPECT_EQ(json.object().value(QStringLiteral("filename")).toString(), path);
    }

    std::unique_ptr<PeerProcess> peer;
};

}  // namespace

TEST(FileOpenedText, IsJsonWhateverTheFileName) {
    EXPECT_EQ(FileOpenedText(QStringLiteral("/home/m/a.dxf")),
              QStringLiteral("{\"ok\":true,\"filename\":\"/home/m/a.dxf\"}"));
    EXPECT_EQ(FileOpenedText(QStringLiteral("C:\\a\\b.dwg")),
              QStringLiteral("{\"ok\":true,\"filename\":\"C:\\\\a\\\\b.dwg\"}"));
    const QString names[] = {QStringLiteral("/d/say \"hi\".dxf"), QStringLiteral("/d/back\\slash"),
                             QStringLiteral("/d/new\nline\ttab\x01.dxf"),
                             QStringLiteral("/d/한글 도면.dxf"),
                             QStringLiteral("/d/\"}, \"ok\":false")};
    for (const QString& name : names) {
        const QJsonDocument json = QJsonDocument::fromJson(FileOpenedText(name).toUtf8());
        ASSERT_TRUE(json.isObject()) << name.toStdString();
        EXPECT_EQ(json.object().size(), 2);
        EXPECT_EQ(json.object().value(QStringLiteral("ok")), QJsonValue(true));
        EXPECT_EQ(json.object().value(QStringLiteral("filename")).toString(), name);
    }
}

TEST_F(OutsideWindow, ReceivesTheExactPathOfEachOpenedFile) {
    startPeer();
    for (const QString& name : {QStringLiteral("plain.dxf"), QStringLiteral("with blanks .dxf"),
                                QStringLiteral("한글 도면.dxf"), QStringLiteral("say \"hi\".dxf"),
                                QStringLiteral("back\\slash.dxf")})
        expectNextIsNotificationOf(makeFile(name));
}

TEST_F(OutsideWindow, HearsNothingOfPathsThatAreNoFile) {
    startPeer();
    NotifyFileOpened(testenv::root() + QStringLiteral("/drawings/missing.dxf"));
    NotifyFileOpened(QString());
    QDir().mkpath(testenv::root() + QStringLiteral("/folder.dxf"));
    NotifyFileOpened(testenv::root() + QStringLiteral("/folder.dxf"));
    expectNextIsNotificationOf(makeFile(QStringLiteral("there.dxf")));
}

TEST_F(OutsideWindow, HearsNothingWithoutTheBlock) {
    startPeer();
    const QString path = makeFile(QStringLiteral("a.dxf"));
    ASSERT_TRUE(platform::SharedMemory::remove(QLatin1String(kMainHandleBlockName)));
    NotifyFileOpened(path);
    EXPECT_EQ(peer->nextLine(500), QString());
}

TEST_F(OutsideWindow, ABlockTooSmallForAHandleIsIgnored) {
    startPeer(2);
    NotifyFileOpened(makeFile(QStringLiteral("a.dxf")));
    EXPECT_EQ(peer->nextLine(500), QString());
}
