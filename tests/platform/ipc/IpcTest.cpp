// Endpoints in two or more processes: the test process and platform-peer helpers.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files/RuntimeDir.h"
#include "platform/files/UniqueFd.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcFrame.h"
#include "platform/ipc/UnixAddress.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/platform/PeerProcess.h"

using namespace platform;

namespace {

class Ipc : public ::testing::Test {
protected:
    int argc = 1;
    char name[8] = "ipctest";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

WindowHandle handleOf(PeerProcess& peer) {
    return peer.nextLine().toUInt(nullptr, 16);
}

UniqueFd connectRaw(WindowHandle handle) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address;
    if (!unixAddress(QFile::encodeName(endpointSocketPath(handle)), address) ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return UniqueFd();
    return fd;
}

// Everything the endpoint writes until it closes the connection; `closed` tells whether it did
// within the time.
QByteArray readUntilClosed(int fd, int timeoutMs, bool& closed) {
    QByteArray bytes;
    closed = false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        bytes.append(buffer, n);
    }
    return bytes;
}

QByteArray header(quint8 kind, quint32 length) {
    QByteArray bytes(12, '\0');
    qToLittleEndian<quint32>(0x4D56524F, bytes.data());
    bytes[4] = char(kind);
    qToLittleEndian(length, bytes.data() + 8);
    return bytes;
}

}  // namespace

TEST_F(Ipc, PostSendAndCopyDataReachAnotherProcessAndComeBack) {
    PeerProcess peer({"serve", "PeerClass"});
    const WindowHandle there = handleOf(peer);
    ASSERT_NE(there, kNoWindow);

    EXPECT_TRUE(postMessage(there, 0xC123, 1, -2));
    EXPECT_EQ(peer.nextLine(), "message 49443 1 -2");
    EXPECT_EQ(sendMessage(there, 0xC124, 40, 2), 42);
    EXPECT_EQ(peer.nextLine(), "message 49444 40 2");

    const QString text = QStringLiteral("a.dwg\r\n");
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(sendCopyData(there, 0x1234, 1, utf16), utf16.size());
    EXPECT_EQ(peer.nextLine(), "copy 00001234 1 " + QString::fromLatin1(utf16.toHex()));
    EXPECT_EQ(sendCopyData(there, kNoWindow, 7, QByteArray()), 0) << "an empty record";
    EXPECT_EQ(peer.nextLine(), "copy 00000000 7");

    // The other way round: the helper sends to an endpoint of this process, which serves it
    // from this thread's event loop.
    IpcEndpoint here(QStringLiteral("TestClass"));
    ASSERT_TRUE(here.isValid());
    std::vector<IpcMessage> received;
    std::vector<CopyData> copies;
    here.setMessageHandler([&](const IpcMessage& m) {
        received.push_back(m);
        return qint64(m.wParam) + m.lParam;
    });
    here.setCopyDataHandler([&](const CopyData& c) {
        copies.push_back(c);
        return qint64(1);
    });
    EXPECT_TRUE(postMessage(there, 0x8002, here.handle(), 0));
    QString line;
    EXPECT_TRUE(testenv::waitUntil([&] { return copies.size() == 1; }));
    line = peer.nextLine();
    EXPECT_EQ(line, "sent 42 copied 1");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0x9001u);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].from, there);
    EXPECT_EQ(copies[0].dwData, 103u);
    EXPECT_EQ(copies[0].bytes, QByteArray("hello"));

    EXPECT_EQ(sendMessage(here.handle(), 5, 1, 1), 2) << "a send to our own thread runs directly";
}

TEST_F(Ipc, BroadcastReachesEveryLiveEndpointAndRemovesDeadOnes) {
    std::vector<std::unique_ptr<PeerProcess>> peers;
    std::vector<WindowHandle> handles;
    for (const char* className : {"Alpha", "alpha", "Beta", "Alpha"}) {
        peers.push_back(std::make_unique<PeerProcess>(QStringList{"serve", className}));
        handles.push_back(handleOf(*peers.back()));
        ASSERT_NE(handles.back(), kNoWindow);
    }
    peers[3]->kill();  // leaves its socket file behind
    const QString deadSocket = endpointSocketPath(handles[3]);
    ASSERT_TRUE(QFileInfo::exists(deadSocket));

    EXPECT_EQ(broadcastMessage(0xC200, 3, 4), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(peers[i]->nextLine(), "message 49664 3 4") << i;
    EXPECT_FALSE(QFileInfo::exists(deadSocket));

    EXPECT_TRUE(postMessage(kBroadcastWindow, 0xC201, 0, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(peers[i]->nextLine(), "message 49665 0 0") << i;

    std::vector<WindowHandle> alpha = findEndpoints(QStringLiteral("ALPHA"));
    std::sort(alpha.begin(), alpha.end());
    std::vector<WindowHandle> expected{handles[0], handles[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(alpha, expected);
    EXPECT_EQ(findEndpoints(QStringLiteral("Beta")), std::vector<WindowHandle>{handles[2]});
    EXPECT_TRUE(findEndpoints(QStringLiteral("Gamma")).empty());
}

TEST_F(Ipc, MissingAndDeadEndpointsTakeNothing) {
    PeerProcess peer({"serve", "PeerClass"});
    const WindowHandle dead = handleOf(peer);
    peer.kill();
    EXPECT_FALSE(postMessage(dead, 1, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(endpointSocketPath(dead)));
    EXPECT_FALSE(sendMessage(dead, 1, 0, 0).has_value());
    EXPECT_FALSE(sendCopyData(dead, kNoWindow, 1, "x").has_value());
    EXPECT_FALSE(isEndpointAlive(dead));
    EXPECT_FALSE(isEndpointAlive(kNoWindow));
    EXPECT_FALSE(queryEndpoint(dead).has_value());
    EXPECT_EQ(broadcastMessage(1, 0, 0), 0);

    // An endpoint that is destroyed takes its socket file with it.
    auto endpoint = std::make_unique<IpcEndpoint>();
    const QString path = endpointSocketPath(endpoint->handle());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    endpoint.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Ipc, BadFramesGetNoAnswerAndTheEndpointServesOn) {
    PeerProcess peer({"serve", "PeerClass", "500"});
    const WindowHandle there = handleOf(peer);
    ASSERT_NE(there, kNoWindow);

    const QByteArray send = encodeMessageFrame(FrameKind::Send, {0xC300, 1, 1});
    const struct {
        const char* what;
        QByteArray bytes;
        bool halfClose;  // the sender stops writing after the bytes
    } cases[] = {
        {"garbage", "GET / HTTP/1.0\r\n\r\n", false},
        {"an oversized frame", header(3, 0xFFFFFFF0) + QByteArray(4096, 'x'), false},
        {"a payload longer than its kind allows", header(1, 4096) + QByteArray(4096, 'x'), false},
        {"an answer sent to the endpoint", encodeReplyFrame(5), false},
        {"a frame cut off, then the end", send.left(send.size() - 3), true},
        {"a frame cut off, then silence", send.left(send.size() - 3), false},
        {"a header cut off, then silence", send.left(5), false},
    };
    for (const auto& c : cases) {
        UniqueFd raw = connectRaw(there);
        ASSERT_TRUE(raw.valid()) << c.what;
        ASSERT_EQ(::send(raw.get(), c.bytes.constData(), size_t(c.bytes.size()), MSG_NOSIGNAL),
                  c.bytes.size())
            << c.what;
        if (c.halfClose)
            ::shutdown(raw.get(), SHUT_WR);
        bool closed = false;
        EXPECT_EQ(readUntilClosed(raw.get(), 5000, closed), QByteArray()) << c.what;
        EXPECT_TRUE(closed) << c.what << ": the endpoint ends the connection";
        EXPECT_EQ(sendMessage(there, 0xC301, 2, 3), 5) << c.what << ": served on";
        EXPECT_EQ(peer.nextLine(), "message 49921 2 3") << c.what;
    }

    // A good frame before a bad one in the same connection is answered; the bad one is not.
    UniqueFd raw = connectRaw(there);
    const QByteArray mixed = send + "garbage that follows";
    ASSERT_EQ(::send(raw.get(), mixed.constData(), size_t(mixed.size()), MSG_NOSIGNAL),
              mixed.size());
    bool closed = false;
    EXPECT_EQ(readUntilClosed(raw.get(), 5000, closed), encodeReplyFrame(2));
    EXPECT_TRUE(closed);
    EXPECT_EQ(peer.nextLine(), "message 49920 1 1");

    EXPECT_FALSE(sendCopyData(there, kNoWindow, 1, QByteArray(kMaxCopyDataBytes + 1, 'x')))
        << "an oversized record is not sent";
    EXPECT_EQ(sendCopyData(there, kNoWindow, 1, QByteArray(kMaxCopyDataBytes, 'x')),
              kMaxCopyDataBytes);
    peer.nextLine();
    EXPECT_EQ(sendMessage(there, 0x8001, 0, 0), qint64(std::size(cases)) + 2)
        << "only the well-formed messages reached the handler";
    EXPECT_EQ(peer.stop(), 0) << "the helper did not crash";
}

TEST_F(Ipc, IdleAndHalfSentConnectionsDoNotLockOutASender) {
    PeerProcess peer({"serve", "PeerClass", "500"});
    const WindowHandle there = handleOf(peer);
    ASSERT_NE(there, kNoWindow);

    // Every slot taken by one user's connections that send nothing or half a frame.
    const QByteArray half = encodeMessageFrame(FrameKind::Send, {0xC300, 1, 1}).left(7);
    std::vector<UniqueFd> hogs;
    for (int i = 0; i < IpcEndpoint::kMaxConnections; ++i) {
        hogs.push_back(connectRaw(there));
        ASSERT_TRUE(hogs.back().valid());
        if (i % 2) {
            ASSERT_EQ(::send(hogs.back().get(), half.constData(), size_t(half.size()), 0), 7);
        }
    }
    ASSERT_EQ(sendMessage(there, 0xC301, 2, 3), 5) << "the sender got through";
    EXPECT_EQ(peer.nextLine(), "message 49921 2 3");
    bool closed = false;
    readUntilClosed(hogs.front().get(), 2000, closed);
    EXPECT_TRUE(closed) << "the connection idle for longest made room";
    readUntilClosed(hogs.back().get(), 200, closed);
    EXPECT_FALSE(closed) << "newer connections keep their slots";
    EXPECT_EQ(peer.stop(), 0);
}

TEST_F(Ipc, ASendWithoutAnswerInTimeGivesNothing) {
    IpcEndpoint slow;
    // A send from another thread to this thread's endpoint, while this thread does not serve.
    std::optional<qint64> result = 1;
    std::thread sender([&] { result = sendMessage(slow.handle(), 1, 0, 0, 300); });
    sender.join();
    EXPECT_FALSE(result.has_value());
}

TEST(IpcPeerCheck, OnlyTheOwnUserIsAllowed) {
    EXPECT_TRUE(isPeerAllowed(::getuid(), ::getuid()));
    EXPECT_FALSE(isPeerAllowed(::getuid() + 1, ::getuid()));
    EXPECT_FALSE(isPeerAllowed(0, 1000)) << "not even root";
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    UniqueFd a(pair[0]), b(pair[1]);
    uid_t uid = 4242;
    ASSERT_TRUE(peerUserId(a.get(), uid));
    EXPECT_EQ(uid, ::getuid());
}

// Runs only as root, where a child can become another user; as any other user, foreign peers
// cannot be made and the check is covered by the case above alone.
TEST_F(Ipc, APeerOfAnotherUserIsDroppedUnheard) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    IpcEndpoint endpoint;
    ASSERT_TRUE(endpoint.isValid());
    int handled = 0;
    endpoint.setMessageHandler([&](const IpcMessage&) { return qint64(++handled); });
    // Let the other user reach the socket, as a careless set-up might.
    const QString root = testenv::root();
    const QString runtime = runtimeFolder();
    const QByteArray socketPath = QFile::encodeName(endpointSocketPath(endpoint.handle()));
    for (const QString& folder : {root, root + "/runtime", runtime})
        ::chmod(QFile::encodeName(folder).constData(), 0711);
    ::chmod(socketPath.constData(), 0666);

    const QByteArray frame = encodeMessageFrame(FrameKind::Send, {1, 2, 3});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(4242) != 0 || ::setuid(4242) != 0)
            ::_exit(10);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(11);
        ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 5000) <= 0)
            ::_exit(12);  // left open
        char buffer[64];
        ::_exit(::recv(fd, buffer, sizeof buffer, 0) > 0 ? 13 : 0);  // 0: closed, no answer
    }
    int status = -1;
    EXPECT_TRUE(testenv::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid, 11 connect, 12 kept open, 13 answered";
    EXPECT_EQ(handled, 0);
    // Through the socket, from another thread: our own user is still served (in a folder that
    // is private again, since a folder others may enter is not looked in).
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    std::optional<qint64> own;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        own = sendMessage(endpoint.handle(), 1, 0, 0);
        done = true;
    });
    EXPECT_TRUE(testenv::waitUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(own, 1);
}

// Handlers run on the endpoint's thread and may do what window procedures do there: pump
// messages, or destroy their window.
TEST_F(Ipc, HandlersMayPumpMessagesOrDestroyTheirEndpoint) {
    auto endpoint = std::make_unique<IpcEndpoint>();
    const WindowHandle handle = endpoint->handle();
    std::vector<unsigned> seen;
    std::atomic<bool> inFirst{false};
    endpoint->setMessageHandler([&](const IpcMessage& m) -> qint64 {
        seen.push_back(m.message);
        if (m.message == 1) {  // waits, serving, for message 2 from another connection
            inFirst = true;
            testenv::waitUntil([&] { return seen.size() == 2; }, 5000);
        }
        if (m.message == 3)
            endpoint.reset();
        return m.message * 10;
    });

    std::optional<qint64> first, second, third;
    std::atomic<int> done{0};
    std::thread a([&] {
        first = sendMessage(handle, 1, 0, 0);
        ++done;
    });
    std::thread b([&] {
        const QDeadlineTimer deadline(5000);
        while (!inFirst && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        second = sendMessage(handle, 2, 0, 0);
        ++done;
    });
    EXPECT_TRUE(testenv::waitUntil([&] { return done == 2; }));
    a.join();
    b.join();
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 20);

    std::thread c([&] {
        third = sendMessage(handle, 3, 0, 0);
        ++done;
    });
    EXPECT_TRUE(testenv::waitUntil([&] { return done == 3; }));
    c.join();
    EXPECT_EQ(endpoint, nullptr);
    EXPECT_FALSE(third.has_value()) << "the window went away before it could answer";
    EXPECT_FALSE(QFileInfo::exists(endpointSocketPath(handle)));
}
