/*
 * Checks CEasyCurl against servers running inside the test: HttpTestServer with a set of routes,
 * and SilentServer for requests that get no answer. The fixture registers its routes before
 * starting the server; their handlers run on the server's threads, so what they record is shared
 * under a mutex. Download reports progress through a plain function and a void pointer, for which
 * Chunks and CancelAfterThree serve as state. Later triggers a signal or a cancel while the test's
 * own thread is inside a transfer. The time limits are part of what is tested: a client that
 * merely ran into its timeout would break them.
 */
#include "support/EasyCurl.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/files/UniqueFd.h"
#include "platform/system/TerminationSignals.h"
#include "tests/common/HttpTestServer.h"
#include "tests/common/SilentServer.h"
#include "tests/common/TestCertificates.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/TimerTicks.h"

using testenv::HttpTestServer;
using Ux::CEasyCurl;
using namespace std::chrono_literals;

namespace {

std::string localPath(const QString& name) {
    return (testenv::root() + u'/' + name).toStdString();
}

// Sends `chunks` pieces of `chunkSize` bytes, `pause` apart, without announcing a length.
void serveSlowly(httplib::Server& server, const std::string& path, int chunks, size_t chunkSize,
                 std::chrono::milliseconds pause) {
    // The captures are copies because the handler runs long after this function has returned.
    server.Get(path, [=](const httplib::Request&, httplib::Response& response) {
        // A new counter for each request, so a second request gets the full reply again. It sits
        // behind a pointer because the provider's captures are const.
        auto sent = std::make_shared<int>(0);
        response.set_chunked_content_provider("application/octet-stream",
                                              [=](size_t, httplib::DataSink& sink) {
                                                  // The provider is called again until it says done,
                                                  // which ends the chunked reply.
                                                  if (*sent == chunks) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  // The pause precedes each piece, so a reply takes at
                                                  // least chunks times pause: 20 pieces 50 ms apart
                                                  // last about a second.
                                                  std::this_thread::sleep_for(pause);
                                                  const std::string piece(chunkSize, 'x');
                                                  ++*sent;
                                                  // The write fails once the client has gone, and
                                                  // returning false ends the reply early.
                                                  return sink.write(piece.data(), piece.size());
                                              });
    });
}

class EasyCurl : public ::testing::Test {
protected:
    // Routes are registered before start(), so that no request can meet a half-filled table.
    void SetUp() override {
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<h1>no such page</h1>", "text/html");
        });
        server.server().Get(
            "/text", [this](const httplib::Request& request, httplib::Response& response) {
                // Runs on a server thread, while the test reads userAgent from its own; both take
                // the lock.
                std::lock_guard lock(mutex);
                userAgent = request.get_header_value("User-Agent");
                response.set_content("text of " + request.get_param_value("n"), "text/plain");
            });
        server.server().Get("/thousand", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(1000, 'a'), "application/octet-stream");
        });
        server.server().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "application/octet-stream");
        });
        server.server().Post(
            "/form", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                posts.push_back(
                    {request.method, request.body, request.get_header_value("Content-Type")});
                response.set_content("posted", "text/plain");
            });
        // Thirty bytes in total, without a length; the reply limit of 30 is measured against this.
        serveSlowly(server.server(), "/unannounced", 3, 10, std::chrono::milliseconds(0));
        serveSlowly(server.server(), "/slow", 20, 100, std::chrono::milliseconds(50));
        // 200 pieces of 64 KiB make 13107200 bytes over at least a second, long enough to be
        // stopped midway by a cancel or a limit.
        serveSlowly(server.server(), "/stream", 200, 64 * 1024, std::chrono::milliseconds(5));
        server.start();
    }

    struct Posted {
        std::string method, body, contentType;
    };
    HttpTestServer server;
    std::mutex mutex;
    std::vector<Posted> posts;
    std::string userAgent;
};

}  // namespace

// An HTTP error status is a completed transfer: it is returned as it is, with the page as body and
// no library error. Bodies add up over the requests of one client, so a caller wanting a single
// reply needs a new client.
TEST_F(EasyCurl, ErrorPagesAreBodiesAndBodiesOnlyGrow) {
    CEasyCurl client;
    EXPECT_EQ(client.Get(server.url("/missing")), 404);
    EXPECT_EQ(client.GetBody(), "<h1>no such page</h1>");
    EXPECT_EQ(client.GetErrorText(), "No error");

    CEasyCurl twice;
    EXPECT_EQ(twice.Get(server.url("/text?n=1")), 200);
    EXPECT_EQ(twice.Get(server.url("/text?n=2")), 200);
    EXPECT_EQ(twice.GetBody(), "text of 1text of 2");
}

// A failed transfer returns the last status the client received, or 0 if there was none. After a
// 404 a failure to connect therefore returns 404 again, and only the error text tells the two
// apart.
TEST_F(EasyCurl, AFailedTransferKeepsTheLastStatusAndTellsTheLibrarysError) {
    const std::string nowhere = testenv::unreachableUrl();
    CEasyCurl fresh;
    EXPECT_EQ(fresh.Get(nowhere), 0);
    EXPECT_EQ(fresh.GetBody(), "");
    EXPECT_EQ(fresh.GetErrorText(), "Couldn't connect to server");

    CEasyCurl used;
    ASSERT_EQ(used.Get(server.url("/missing")), 404);
    EXPECT_EQ(used.Get(nowhere), 404);
    EXPECT_EQ(used.GetResponseCode(), 404);
    EXPECT_EQ(used.GetErrorText(), "Couldn't connect to server");
}

TEST_F(EasyCurl, PostsFormsAndAnEmptyPostHasNoBody) {
    CEasyCurl client;
    EXPECT_EQ(client.Post(server.url("/form"), "mobile=010&password=a%26b"), 200);
    EXPECT_EQ(client.Post(server.url("/form"), ""), 200);
    // Each of the two replies is "posted", and the bodies add up.
    EXPECT_EQ(client.GetBody(), "postedposted");
    // The handler fills posts on a server thread. It records a request before answering, so both
    // entries are there once Post has returned.
    std::lock_guard lock(mutex);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, "mobile=010&password=a%26b");
    EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[1].method, "POST");
    EXPECT_EQ(posts[1].body, "") << "nothing left over from the earlier post";
}

TEST_F(EasyCurl, RequestsIdentifyTheClient) {
    CEasyCurl client;
    ASSERT_EQ(client.Get(server.url("/text?n=agent")), 200);
    std::lock_guard lock(mutex);
    EXPECT_EQ(userAgent, "Cloud/1.0");
}

// The result is one more than the announced length: 1000 gives 1001. That leaves 0 for a reply
// without a length and for a failed request. Asking for a length also leaves the status of the
// earlier Get alone, which is why 404 is expected after each call.
TEST_F(EasyCurl, ContentLengthIsTheAnnouncedLengthPlusOne) {
    CEasyCurl client;
    ASSERT_EQ(client.Get(server.url("/missing")), 404);
    EXPECT_EQ(client.GetContentLength(server.url("/thousand")), 1001);
    EXPECT_EQ(client.GetResponseCode(), 404);
    EXPECT_EQ(client.GetContentLength(server.url("/unannounced")), 0);
    EXPECT_EQ(client.GetResponseCode(), 404);
    EXPECT_EQ(client.GetContentLength(testenv::unreachableUrl()), 0);
    EXPECT_EQ(client.GetResponseCode(), 404);
    EXPECT_EQ(client.GetErrorText(), "Couldn't connect to server");

    // A Get after the body-less request fetches a body again.
    EXPECT_EQ(client.Get(server.url("/thousand")), 200);
    // The first page is still in front, and the length requests in between added nothing.
    EXPECT_EQ(client.GetBody(), "<h1>no such page</h1>" + std::string(1000, 'a'));
}

namespace {

struct Chunks {
    int calls = 0;
    std::uint64_t bytes = 0;
};

// Matches the callback Download expects; `user` must point to a Chunks. It counts calls and bytes
// separately because how a reply is cut into chunks is not fixed.
void countChunk(std::uint64_t bytes, void* user) {
    auto* chunks = static_cast<Chunks*>(user);
    ++chunks->calls;
    chunks->bytes += bytes;
}

}  // namespace

TEST_F(EasyCurl, DownloadsIntoFiles) {
    CEasyCurl client;
    Chunks chunks;
    EXPECT_EQ(client.Download(server.url("/thousand"), localPath("a.bin"), countChunk, &chunks),
              200);
    EXPECT_EQ(testenv::readFile(QString::fromStdString(localPath("a.bin"))), QByteArray(1000, 'a'));
    EXPECT_EQ(chunks.bytes, 1000u);

    // An empty reply still creates its file but never calls the callback.
    Chunks none;
    EXPECT_EQ(client.Download(server.url("/empty"), localPath("empty.bin"), countChunk, &none),
              200);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(localPath("empty.bin"))));
    EXPECT_EQ(QFile(QString::fromStdString(localPath("empty.bin"))).size(), 0);
    EXPECT_EQ(none.calls, 0);

    // Gives the client a known status first. The failed download then returns this 404 instead of
    // 0, so the error text has to tell that the file could not be written.
    ASSERT_EQ(client.Get(server.url("/missing")), 404);
    EXPECT_EQ(client.Download(server.url("/thousand"), localPath("no/such/folder/a.bin"),
                              countChunk, &none),
              404);
    EXPECT_EQ(client.GetErrorText(), "Failed writing received data to disk/application");
    EXPECT_EQ(none.calls, 0);
}

// A reply of exactly the limit passes, and one byte more does not: 1000 bytes fit a limit of 1000
// but not one of 999. Both ways of noticing are covered, by the announced length and by counting
// what arrives, for bodies kept in memory and for files.
TEST_F(EasyCurl, ALimitEndsAReplyThatAnnouncesOrSendsMore) {
    const struct {
        const char* path;
        std::uint64_t limit;
        bool over;
    } cases[] = {
        {"/thousand", 1000, false},
        {"/thousand", 999, true},      // announced: nothing of the body is taken
        {"/stream", 64 * 1024, true},  // sent without a length, beyond the limit
        {"/unannounced", 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " limited to " << c.limit);
        // New clients for each case: with no earlier status to fall back on, an aborted transfer
        // returns 0.
        CEasyCurl body;
        body.SetReplyLimit(c.limit);
        EXPECT_EQ(body.Get(server.url(c.path)), c.over ? 0 : 200);
        EXPECT_EQ(body.IsOverLimit(), c.over);
        EXPECT_LE(body.GetBody().size(), c.limit);

        CEasyCurl file;
        file.SetReplyLimit(c.limit);
        const std::string path = localPath("limited.bin");
        EXPECT_EQ(file.Download(server.url(c.path), path, nullptr, nullptr), c.over ? 0 : 200);
        EXPECT_EQ(file.IsOverLimit(), c.over);
        // The cases share one file name. The first leaves 1000 bytes there, so the second, limited
        // to 999, passes only if the old content is gone although nothing new was taken.
        EXPECT_LE(quint64(QFile(QString::fromStdString(path)).size()), c.limit);
    }
}

TEST_F(EasyCurl, ADownloadIntoADescriptorNeverLooksAtTheNameAgainAndTellsAWriteError) {
    const QString path = QString::fromStdString(localPath("by-descriptor.bin"));
    // O_EXCL ensures that the descriptor belongs to a newly created file, not to one already lying
    // there.
    platform::UniqueFd file(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.valid());
    // Whatever the name comes to mean meanwhile, the bytes land in the file opened.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
    CEasyCurl client;
    EXPECT_EQ(client.Download(server.url("/thousand"), file.get(), nullptr, nullptr), 200);
    EXPECT_EQ(client.GetWriteError(), 0);
    // Had the download opened the path again, a file would have reappeared under the old name.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(testenv::readFile(path + QStringLiteral(".moved")), QByteArray(1000, 'a'));

    // A descriptor that cannot take the bytes says why.
    platform::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.valid());
    CEasyCurl onFull;
    EXPECT_EQ(onFull.Download(server.url("/thousand"), full.get(), nullptr, nullptr), 0);
    EXPECT_EQ(onFull.GetWriteError(), ENOSPC);
}

namespace {

// Cancels from another thread after the third chunk, and lets the download go on only once
// the flag is set.
struct CancelAfterThree {
    CEasyCurl* client = nullptr;
    Chunks chunks;
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelRequested = false;
    bool cancelled = false;
};

// Holds the transfer inside the third callback until Cancel has been called. This places the
// cancel exactly between the third and the fourth chunk, without relying on timing.
void cancelAfterThree(std::uint64_t bytes, void* user) {
    auto* state = static_cast<CancelAfterThree*>(user);
    countChunk(bytes, &state->chunks);
    if (state->chunks.calls != 3)
        return;
    // The wait gives up the mutex, so the other thread can take it to cancel. Both sides wait on a
    // flag, so it does not matter which of them gets here first.
    std::unique_lock lock(state->mutex);
    state->cancelRequested = true;
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->cancelled; });
}

}  // namespace

TEST_F(EasyCurl, CancelFromAnotherThreadStopsBeforeTheNextChunk) {
    CEasyCurl client;
    CancelAfterThree state;
    std::thread canceller([&] {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.cancelRequested; });
        client.Cancel();
        // Set after Cancel has returned, so the download cannot go on before the cancel is in
        // effect.
        state.cancelled = true;
        state.changed.notify_all();
    });
    const int status =
        client.Download(server.url("/stream"), localPath("s.bin"), cancelAfterThree, &state);
    // Joined before the checks, and before the state the thread refers to goes out of scope.
    canceller.join();

    EXPECT_EQ(status, 0);
    // The cancel is noticed when the next chunk is to be written, so the library reports a failed
    // write here, not an abort.
    EXPECT_EQ(client.GetErrorText(), "Failed writing received data to disk/application");
    // A fourth chunk would have raised the count, since the callback counts before it looks for
    // the third.
    EXPECT_EQ(state.chunks.calls, 3);
    EXPECT_EQ(QFile(QString::fromStdString(localPath("s.bin"))).size(), qint64(state.chunks.bytes))
        << "the chunk after the cancel is not written";
    // Less than the full 13107200 bytes: the transfer was really cut short.
    EXPECT_LT(state.chunks.bytes, 200u * 64 * 1024);
}

TEST_F(EasyCurl, TheUserInterfaceThreadKeepsRunningDuringATransfer) {
    // Get blocks its caller for about a second. Ticks can add up in that time only if the thread's
    // events are still being handled during the transfer.
    testenv::TimerTicks ticks(10);

    CEasyCurl client;
    EXPECT_EQ(client.Get(server.url("/slow")), 200);  // 20 chunks, 50 ms apart
    EXPECT_EQ(client.GetBody(), std::string(2000, 'x'));
    EXPECT_GE(ticks.count(), 10);
}

TEST(EasyCurlTls, OnlyTrustedCertificatesAreAccepted) {
    const testenv::TestCertificates certificates = testenv::makeTestCertificates();
    HttpTestServer server(certificates.serverCertificate.toStdString(),
                          certificates.serverKey.toStdString());
    server.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secure", "text/plain");
    });
    server.start();

    // The certificate comes from a CA made for the test, so a client without that CA's bundle must
    // refuse it and take nothing of the reply.
    CEasyCurl untrusting;
    EXPECT_EQ(untrusting.Get(server.url("/")), 0);
    EXPECT_EQ(untrusting.GetBody(), "");
    EXPECT_NE(untrusting.GetErrorText().find("certificate"), std::string::npos)
        << untrusting.GetErrorText();

    CEasyCurl trusting;
    trusting.SetCaBundle(certificates.caCertificate.toStdString());
    EXPECT_EQ(trusting.Get(server.url("/")), 200);
    EXPECT_EQ(trusting.GetBody(), "secure");

    // A server whose certificate names another address is refused even with the CA.
    HttpTestServer misnamed(certificates.serverCertificate.toStdString(),
                            certificates.serverKey.toStdString());
    misnamed.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secure", "text/plain");
    });
    misnamed.start("127.0.0.2");
    CEasyCurl wrongName;
    wrongName.SetCaBundle(certificates.caCertificate.toStdString());
    EXPECT_EQ(wrongName.Get(misnamed.url("/")), 0);
    EXPECT_NE(wrongName.GetErrorText().find("SSL"), std::string::npos) << wrongName.GetErrorText();
}

TEST(EasyCurlEscape, PercentEncodesEveryByteButTheUnreserved) {
    CEasyCurl client;
    // A space becomes %20, not '+', and a real '+' becomes %2B, so the two stay distinct in a
    // form.
    EXPECT_EQ(client.Escape("a&b=c+d e~-._"), "a%26b%3Dc%2Bd%20e~-._");
    // The length is given explicitly, since a C string would end at the zero byte. The byte has to
    // come out as %00 without cutting off what follows.
    EXPECT_EQ(client.Escape(std::string("\0x", 2)), "%00x");
    // One Korean syllable of three UTF-8 bytes: each byte is encoded by itself.
    EXPECT_EQ(client.Escape("\xEB\xAF\xB8"), "%EB%AF%B8");
    EXPECT_EQ(client.Escape(""), "");
}

namespace {

// The library's text for a transfer ended from its progress side. It differs from the write error
// seen when a cancel meets arriving data.
const char kAbortedByUs[] = "Operation was aborted by an application callback";

// Runs `action` `delay` from now on a thread of its own.
class Later {
public:
    Later(std::chrono::milliseconds delay, std::function<void()> action)
        : m_thread([=] {
              std::this_thread::sleep_for(delay);
              action();
          }) {}
    // Joining means that the action has finished when the scope ends, so a block holding a Later
    // lasts at least its delay.
    ~Later() { m_thread.join(); }

private:
    std::thread m_thread;
};

}  // namespace

// A server that never answers calls no data handler; the wait for it must still end.
TEST(EasyCurlInterrupted, ATerminationSignalEndsEveryKindOfTransferAtOnce) {
    testenv::TimerTicks application(10);
    const testenv::SilentServer silent;
    const std::string url = silent.url("/version.ini");
    const std::string file = localPath("never.bin");
    // One entry for each kind of request, because each has to react to the signal by itself. Only
    // the client varies; url and file are captured by reference.
    const struct {
        const char* name;
        std::function<void(CEasyCurl&)> run;
    } operations[] = {
        {"Get", [&](CEasyCurl& client) { client.Get(url); }},
        {"Post", [&](CEasyCurl& client) { client.Post(url, "mobile=010"); }},
        {"Download", [&](CEasyCurl& client) { client.Download(url, file, nullptr, nullptr); }},
        {"GetContentLength", [&](CEasyCurl& client) { client.GetContentLength(url); }},
    };
    for (const auto& operation : operations) {
        int handled = 0;
        // Created anew for each operation, so a signal from the round before does not end this one
        // early.
        platform::TerminationSignals termination([&](int signal) {
            EXPECT_EQ(signal, SIGTERM);
            ++handled;
        });
        CEasyCurl client;
        client.SetTimeout(5);  // a client deaf to the signal fails here instead of hanging
        QElapsedTimer took;
        took.start();
        {
            // Sent to the whole process from another thread, while this one is inside the
            // transfer.
            const Later signal(300ms, [] { ::kill(::getpid(), SIGTERM); });
            operation.run(client);
        }
        EXPECT_GE(took.elapsed(), 300) << operation.name;
        // The signal comes at 300 ms, which leaves the client 150 ms to notice it.
        EXPECT_LT(took.elapsed(), 450) << operation.name;
        // No reply ever arrived and the client is new, so there is no status to keep.
        EXPECT_EQ(client.GetResponseCode(), 0) << operation.name;
        EXPECT_EQ(client.GetErrorText(), kAbortedByUs) << operation.name;
        EXPECT_EQ(handled, 1) << operation.name << ": the program's handler ran in the pump";

        // After the signal, a new transfer does not wait for the server either.
        CEasyCurl later;
        later.SetTimeout(5);
        took.restart();
        operation.run(later);
        EXPECT_LT(took.elapsed(), 150) << operation.name;
        EXPECT_EQ(later.GetErrorText(), kAbortedByUs) << operation.name;
    }
}

// Without arriving data there is no write at which the cancel could be noticed, so it has to
// interrupt the wait itself. The error is therefore the abort text, not the write error.
TEST(EasyCurlInterrupted, CancelEndsATransferThatReceivesNothing) {
    const testenv::SilentServer silent;
    CEasyCurl client;
    client.SetTimeout(5);
    QElapsedTimer took;
    took.start();
    {
        const Later cancel(300ms, [&] { client.Cancel(); });
        EXPECT_EQ(client.Get(silent.url("/")), 0);
    }
    EXPECT_GE(took.elapsed(), 300);
    EXPECT_LT(took.elapsed(), 450);
    EXPECT_EQ(client.GetErrorText(), kAbortedByUs);
}

// A worker sleeps through a held request; its data and its owner's cancel still wake it.
TEST(EasyCurlInterrupted, ALongPumpIntervalWakesForDataAndForACancel) {
    HttpTestServer server;
    // Five pieces 100 ms apart take about half a second. The limit of 2000 ms below leaves room
    // for that, but not for a client that sleeps out its long interval before looking at arrived
    // data.
    serveSlowly(server.server(), "/slow", 5, 100, 100ms);
    server.start();
    CEasyCurl answered;
    answered.SetPumpInterval(60000);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(answered.Get(server.url("/slow")), 200);
    EXPECT_EQ(answered.GetBody(), std::string(500, 'x'));
    EXPECT_LT(took.elapsed(), 2000);

    const testenv::SilentServer silent;
    CEasyCurl client;
    // The same long interval with nothing arriving: here the cancel alone has to wake the client,
    // within 150 ms of being called.
    client.SetPumpInterval(60000);
    client.SetTimeout(5);
    took.restart();
    {
        const Later cancel(300ms, [&] { client.Cancel(); });
        EXPECT_EQ(client.Get(silent.url("/")), 0);
    }
    EXPECT_GE(took.elapsed(), 300);
    EXPECT_LT(took.elapsed(), 450);
    EXPECT_EQ(client.GetErrorText(), kAbortedByUs);
}
