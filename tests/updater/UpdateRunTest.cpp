// The updater's dialog and its worker in the test process, against the built miruon-devserver:
// the bar's messages, the setup program's start, cancel, Esc and the teardown's bound.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <optional>
#include <thread>

#include "support/Settings.h"
#include "support/log/FileAppender.h"
#include "support/log/Logger.h"
#include "tests/common/EventWait.h"
#include "tests/common/LoopbackAcceptor.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/e2e/PrivateMount.h"
#include "tests/updater/SetupPrograms.h"
#include "ui/button/SkinButton.h"
#include "ui/progress/ProgressCtrl.h"
#include "ui/wnd/MessageEvent.h"
#include "updater/PatchwellDlg.h"

namespace {

using namespace Ux;

// Every position the bar (control 1000) is told, as its thread receives them.
class BarMessages : public QObject {
public:
    BarMessages() { QCoreApplication::instance()->installEventFilter(this); }
    ~BarMessages() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const MessageEvent* message = MessageEvent::From(event);
        if (message && message->message == PBM_SETPOS &&
            GetDlgCtrlID(qobject_cast<QWidget*>(watched)) == CPatchwellDlg::IDC_PROGRESS)
            positions.push_back(int(message->wParam));
        return false;
    }

    std::vector<int> positions;
};

// Puts a link to `victim` in the place of `name` in `folder` the moment a file of that name is
// made there, as another program of the member could: woken by inotify, with one rename.
class LinkSwapper {
public:
    LinkSwapper(const QString& folder, const QString& name, const QString& victim)
        : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_target(QFile::encodeName(folder + u'/' + name)),
          m_link(QFile::encodeName(folder + QStringLiteral("/.swap"))),
          m_victim(QFile::encodeName(victim)),
          m_name(QFile::encodeName(name)) {
        ::inotify_add_watch(m_inotify.get(), QFile::encodeName(folder).constData(), IN_CREATE);
        m_thread = std::thread([this] { Run(); });
    }
    ~LinkSwapper() {
        m_stopping = true;
        m_thread.join();
    }
    int swaps() const { return m_swaps; }

private:
    void Run() {
        alignas(inotify_event) char buffer[4096];
        while (!m_stopping) {
            pollfd readable{m_inotify.get(), POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t got = ::read(m_inotify.get(), buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || m_name != event->name)
                    continue;
                ::symlink(m_victim.constData(), m_link.constData());
                if (::rename(m_link.constData(), m_target.constData()) == 0)
                    ++m_swaps;
            }
        }
    }

    platform::UniqueFd m_inotify;
    const QByteArray m_target, m_link, m_victim, m_name;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_swaps = 0;
    std::thread m_thread;
};

// A server of the setup program that sends it without end, announcing `announced` bytes (or no
// length) when asked for its size.
class EndlessSetupServer {
public:
    explicit EndlessSetupServer(std::optional<int> announced) : m_announced(announced) {}
    ~EndlessSetupServer() { m_stopping = true; }
    QString url() const { return QString::fromStdString(m_acceptor.url()); }

private:
    void Answer(int client) {
        char buffer[4096];
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                return;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, size_t(got));
        }
        const auto send = [client](const std::string& bytes) {
            return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                   ssize_t(bytes.size());
        };
        if (request.rfind("HEAD ", 0) == 0) {
            send("HTTP/1.1 200 OK\r\n" +
                 (m_announced ? "Content-Length: " + std::to_string(*m_announced) + "\r\n"
                              : std::string()) +
                 "Connection: close\r\n\r\n");
            return;
        }
        if (!send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
            return;
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        while (!m_stopping && send(chunk)) {
        }
    }

    const std::optional<int> m_announced;
    std::atomic<bool> m_stopping = false;
    testenv::LoopbackAcceptor m_acceptor{[this](int client) { Answer(client); }};
};

class UpdateRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CPatchwellDlg::RegisterWindowClass();
        Ux::CLogger::Instance().AddAppender(
            std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, logFile()));
    }
    static QString logFile() { return testenv::root() + QStringLiteral("/updater.log"); }

    void SetUp() override {
        static int count = 0;
        temp = testenv::root() + QStringLiteral("/temp-%1").arg(count++);
        QDir().mkpath(temp);
        CSingleton<CSettings>::Instance().TempPath = temp;
        record = temp + QStringLiteral("/record");
        qputenv("MIRUON_SETUP_RECORD", QFile::encodeName(record));
        logBefore = testenv::readFile(logFile()).size();
    }

    void Serve(const QByteArray& setup, const QStringList& options = {}) {
        server.stop();
        server.writeDataFile(QStringLiteral("media/install/miruon/MiruonSetup.exe"), setup);
        ASSERT_TRUE(server.start(options));
        qputenv("MIRUON_SERVICE_BASE_URL",
                QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toUtf8());
    }

    // Runs the dialog as the updater does; `during` is called on the dialog's thread every
    // 10 ms while it runs. The teardown's time is kept.
    INT_PTR Run(const std::function<void(CPatchwellDlg&)>& during = {}) {
        auto dialog = std::make_unique<CPatchwellDlg>();
        QTimer poll;
        if (during) {
            QObject::connect(&poll, &QTimer::timeout, [&] { during(*dialog); });
            poll.start(10);
        }
        const INT_PTR result = dialog->DoModal();
        ended.start();
        poll.stop();
        dialog.reset();
        teardownMs = ended.elapsed();
        return result;
    }

    // The setup program's record once it has come, or none.
    std::optional<QStringList> Started(int waitMs = 5000) const {
        if (!testenv::waitUntil([&] { return QFile::exists(record); }, waitMs))
            return std::nullopt;
        return QString::fromUtf8(testenv::readFile(record)).split(u'\n', Qt::SkipEmptyParts);
    }
    QString Download() const { return temp + QStringLiteral("/MiruonSetup"); }
    QByteArray NewLog() const { return testenv::readFile(logFile()).mid(logBefore); }

    testenv::DevServerProcess server;
    BarMessages bar;
    QString temp;
    QString record;
    qsizetype logBefore = 0;
    QElapsedTimer ended;
    qint64 teardownMs = 0;
};

TEST_F(UpdateRun, AThousandByteSetupEndsTheBarAt99AndRunsSilently) {
    // 40 bytes a step: the bar moves in steps, each position sent once.
    Serve(setuptest::signedScript(1000), {QStringLiteral("--setup-rate"), QStringLiteral("400")});
    EXPECT_EQ(Run(), IDOK);
    ASSERT_GE(bar.positions.size(), 5u);
    EXPECT_EQ(bar.positions.front(), 0);
    EXPECT_EQ(bar.positions.back(), 99) << "1000 of the 1001 bytes expected";
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
    EXPECT_EQ(std::adjacent_find(bar.positions.begin(), bar.positions.end()), bar.positions.end());
    EXPECT_EQ(Started(), QStringList{QStringLiteral("/S")});
    EXPECT_EQ(testenv::readFile(Download()).size(), 1000);
    EXPECT_TRUE(NewLog().isEmpty()) << NewLog().toStdString();
}

TEST_F(UpdateRun, ASignedFileThatCannotRunLeavesOneWarning) {
    Serve(setuptest::signedWith(QByteArray(4096, '\x7f'), setuptest::buildKey()));
    EXPECT_EQ(Run(), IDOK);
    EXPECT_FALSE(Started(1000));
    const QList<QByteArray> lines = NewLog().split('\n');
    ASSERT_EQ(lines.size(), 2) << NewLog().toStdString();  // one line and its end
    EXPECT_TRUE(lines[0].contains(
        " WARNING : Auto Update: the setup program was not started: cannot start the program: "))
        << lines[0].toStdString();
}

TEST_F(UpdateRun, WithoutALengthTheBarStaysAt0AndTheSetupStillRuns) {
    Serve(setuptest::standIn(), {QStringLiteral("--setup-without-length")});
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(bar.positions, std::vector<int>{0});
    EXPECT_EQ(Started(), QStringList({Download(), QStringLiteral("/S")}));
}

TEST_F(UpdateRun, TheWindowAsTheMemberSeesIt) {
    Serve(setuptest::standIn(), {QStringLiteral("--setup-rate"), QStringLiteral("20000")});
    bool seen = false;
    Run([&](CPatchwellDlg& dialog) {
        if (seen || !dialog.isVisible())
            return;
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("자동업데이트"));
        EXPECT_EQ(dialog.GetClassName(), QStringLiteral("CPatchwellDlg"));
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
        // Its size is its own: a bar and a button have no use for more room.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "not sizable";
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint) << "no maximise box";
        EXPECT_FALSE(dialog.windowIcon().isNull());
        const auto* cancel = qobject_cast<CSkinButton*>(dialog.GetDlgItem(1001));
        ASSERT_TRUE(cancel) << "the skinned button";
        EXPECT_EQ(cancel->GetKind(), CSkinButton::KIND_PUSH);
        EXPECT_EQ(cancel->text(), QStringLiteral("취소"));
        EXPECT_EQ(dialog.focusWidget(), cancel) << "the first control that takes the focus";
        QWidget* progress = dialog.GetDlgItem(CPatchwellDlg::IDC_PROGRESS);
        ASSERT_TRUE(progress);
        EXPECT_EQ(SendMessage(progress, PBM_GETPOS), 0);
        EXPECT_LT(progress->geometry().bottom(), cancel->geometry().top());
        dialog.CancelUpdate();
    });
    EXPECT_TRUE(seen);
}

TEST_F(UpdateRun, CancelEndsAtOnceStartsNothingAndTheNextUpdateDeletesThePartialFile) {
    const QByteArray setup = setuptest::standIn();
    Serve(setup, {QStringLiteral("--setup-rate"), QStringLiteral("20000")});
    QElapsedTimer clicked;
    EXPECT_EQ(Run([&](CPatchwellDlg& dialog) {
                  if (clicked.isValid() || bar.positions.size() < 3)
                      return;
                  clicked.start();
                  QTest::mouseClick(dialog.GetDlgItem(1001), Qt::LeftButton);
              }),
              IDCANCEL);
    EXPECT_LT(ended.msecsSinceReference() - clicked.msecsSinceReference(), 500)
        << "the dialog ends at once";
    EXPECT_LT(teardownMs, 1000) << "the worker stops at its next chunk";
    EXPECT_FALSE(Started(1000)) << "nothing is started";
    const QByteArray partial = testenv::readFile(Download());
    EXPECT_GT(partial.size(), 0);
    EXPECT_LT(partial.size(), setup.size());
    EXPECT_TRUE(NewLog().isEmpty()) << "a cancel refuses nothing";

    // A second name for the partial file keeps its bytes when the next update deletes it; one
    // that wrote over it in place would change them.
    const QString kept = temp + QStringLiteral("/partial-kept");
    ASSERT_EQ(
        ::link(QFile::encodeName(Download()).constData(), QFile::encodeName(kept).constData()), 0);
    Serve(setup);
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(Started(), QStringList({Download(), QStringLiteral("/S")}));
    EXPECT_TRUE(testenv::readFile(Download()) == setup);
    EXPECT_TRUE(testenv::readFile(kept) == partial);
}

// Esc ends the dialog only; the teardown waits for the download, for up to 10 s.
TEST_F(UpdateRun, AfterEscapeADownloadThatEndsInTimeIsStartedAndOneThatDoesNotIsNot) {
    const QByteArray setup = setuptest::standIn();
    const struct {
        const char* name;
        int seconds;  // the download's length
        qint64 minimumMs, maximumMs;
        bool started;
    } cases[] = {
        {"two seconds", 2, 500, 5000, true},
        {"thirty seconds", 30, 9000, CThread::kStopWaitMilliseconds, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record);
        logBefore = testenv::readFile(logFile()).size();
        Serve(setup, {QStringLiteral("--setup-rate"), QString::number(setup.size() / c.seconds)});
        bool pressed = false;
        EXPECT_EQ(Run([&](CPatchwellDlg& dialog) {
                      if (pressed || bar.positions.size() < 2)
                          return;
                      pressed = true;
                      QTest::keyClick(&dialog, Qt::Key_Escape);
                  }),
                  IDCANCEL);
        EXPECT_TRUE(pressed);
        EXPECT_GT(teardownMs, c.minimumMs) << "the teardown waited for the download";
        EXPECT_LT(teardownMs, c.maximumMs);
        if (c.started)
            EXPECT_EQ(Started(), QStringList({Download(), QStringLiteral("/S")}));
        else
            EXPECT_FALSE(Started(1000));
        EXPECT_TRUE(NewLog().isEmpty()) << NewLog().toStdString();
    }
}

// Another program of the member swaps the download's name for a link to a signed program the
// moment the file is made: the download still lands in the file that was made, what was checked
// is what was downloaded, and the program the link names is neither written nor started.
TEST_F(UpdateRun, ALinkSwappedInDuringTheDownloadIsNeitherWrittenThroughNorStarted) {
    const QString victim = testenv::root() + QStringLiteral("/victim");
    const QByteArray victimBytes = setuptest::standIn();
    testenv::writeFile(victim, victimBytes);
    QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Serve(setuptest::damaged(setuptest::Damage::Unsigned));
    const LinkSwapper swapper(temp, QStringLiteral("MiruonSetup"), victim);
    constexpr int kRuns = 100;
    for (int run = 0; run < kRuns; ++run) {
        logBefore = testenv::readFile(logFile()).size();
        EXPECT_EQ(Run(), IDOK);
        ASSERT_TRUE(testenv::readFile(victim) == victimBytes) << "written through, run " << run;
        ASSERT_TRUE(NewLog().contains("(no-signature)"))
            << "run " << run << " checked something else: " << NewLog().toStdString();
    }
    EXPECT_EQ(swapper.swaps(), kRuns);
    EXPECT_FALSE(Started(500)) << "the linked program was started";
}

// What stops a download before its end: a full disk, or a body longer than the server said.
// Either leaves one warning that says so, and no partial file.
TEST_F(UpdateRun, AFullDiskOrAnOverlongBodyEndsTheDownloadWithAWarningAndNoPartialFile) {
    const QString folder = testenv::root() + QStringLiteral("/small-disk");
    QDir().mkpath(folder);
    const testenv::PrivateMount disk(folder, 1 << 20);
    if (!disk.refusal().isEmpty()) {
        GTEST_SKIP() << disk.refusal().toStdString();
    }
    CSingleton<CSettings>::Instance().TempPath = disk.outside(folder);
    const QString download = disk.outside(folder) + QStringLiteral("/MiruonSetup");
    const struct {
        std::optional<int> announced;
        QString warning;
    } cases[] = {
        {std::nullopt, QStringLiteral("Auto Update: the download stopped: the disk that holds %1 "
                                      "is full (No space left on device); the partial file was "
                                      "removed")
                           .arg(download)},
        {1000, QStringLiteral("Auto Update: the download stopped: the setup program is larger "
                              "than the 1000 bytes the server announced; the partial file was "
                              "removed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced ? "announced" : "unannounced");
        const EndlessSetupServer server(c.announced);
        qputenv("MIRUON_SERVICE_BASE_URL", server.url().toUtf8());
        logBefore = testenv::readFile(logFile()).size();
        EXPECT_EQ(Run(), IDOK);
        const QList<QByteArray> lines = NewLog().split('\n');
        ASSERT_EQ(lines.size(), 2) << NewLog().toStdString();  // one line and its end
        EXPECT_TRUE(lines[0].contains(" WARNING : " + c.warning.toUtf8()))
            << lines[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(download)) << "the partial file stays";
    }
    EXPECT_FALSE(Started(500));
}

}  // namespace
