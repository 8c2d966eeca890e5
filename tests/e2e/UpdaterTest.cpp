// The built Patchwell against miruon-devserver on a private X display with a window manager,
// in folders of each test's own: whether a window comes, what the member sees and clicks, what
// the setup program is started with, and what the log keeps.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <optional>

#include "platform/registry/Registry.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/RunningPrograms.h"
#include "tests/common/X11Environment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/updater/SetupPrograms.h"
#include "ui/dialog/DialogUnits.h"
#include "ui/gdi/WinTypes.h"

namespace {

using testenv::waitUntil;
using testenv::x11;

constexpr Ux::COLORREF kBorder = Ux::RGB(180, 180, 180);
// The colour at the left end of the bar's filled part. The tests read it one pixel inside the
// border, where the first progress shows.
constexpr Ux::COLORREF kBarStart = Ux::RGB(29, 161, 254);
constexpr Ux::COLORREF kWhite = Ux::RGB(255, 255, 255);

// Windows mapped on the display while it watches: xev on the root window's substructure, which
// sees every top-level window the window manager maps.
class MapWatch {
public:
    // Each round maps a new probe window and gives xev 500 ms to report it, so this takes about
    // ten seconds at worst. If no probe is reported, m_ready stays false, and a count of zero
    // would prove nothing; the test must check ready() first.
    MapWatch() {
        m_xev.start(QStringLiteral("xev"),
                    {QStringLiteral("-display"), x11().display(), QStringLiteral("-root"),
                     QStringLiteral("-event"), QStringLiteral("substructure")});
        m_xev.waitForStarted();
        // Listening once it sees a window of ours come; xev may take a moment to select.
        for (int attempt = 0; attempt < 20 && !m_ready; ++attempt) {
            QWidget probe;
            probe.resize(50, 50);
            probe.show();
            m_ready = waitUntil([&] { return Read().contains("MapNotify"); }, 500);
        }
        // Events of the probes can still be on their way, such as a second MapNotify after a slow
        // first round. They are collected for half a second and dropped, so that Maps() counts
        // from zero.
        testenv::pumpEvents(500);
        Read();
        m_seen.clear();
    }
    ~MapWatch() {
        m_xev.kill();
        m_xev.waitForFinished();
    }
    bool ready() const { return m_ready; }
    // The count runs from the end of the constructor and is not reset, so a window mapped in one
    // round also shows in the later ones. QProcess takes in xev's output while events are
    // processed; pump events before counting.
    int Maps() { return int(Read().count("MapNotify")); }

private:
    // The output is kept whole rather than searched piece by piece: the word MapNotify may be
    // split between two reads and would then be found in neither.
    const QByteArray& Read() {
        m_seen += m_xev.readAllStandardOutput();
        return m_seen;
    }
    QProcess m_xev;
    QByteArray m_seen;
    bool m_ready = false;
};

class Updater : public testing::Test {
protected:
    // A fatal failure in here, also one inside SetSetting, keeps gtest from running the test's
    // body, so no updater starts with half of its settings.
    void SetUp() override {
        app = testenv::root() + QStringLiteral("/Orvelle/Miruon");
        logs = testenv::root() + QStringLiteral("/logs");
        temp = testenv::root() + QStringLiteral("/temp");
        // Only the path is set. SetupStarted takes the existence of this file as the sign that the
        // setup program ran.
        record = testenv::root() + QStringLiteral("/setup-record");
        for (const QString& folder : {app, logs, temp})
            QDir().mkpath(folder);
        // A copy of the test's own, so that the agents the updater starts are the test's.
        agent = app + QStringLiteral("/Miruon");
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIRUON_PATH), agent));
        SetSetting(QStringLiteral("AppPath"), app);
        SetSetting(QStringLiteral("LogPath"), logs);
        SetSetting(QStringLiteral("TempPath"), temp);
    }
    void TearDown() override {
        // The updater goes first: while it runs it could still start the agent again after the
        // agent was ended below.
        if (patchwell.state() != QProcess::NotRunning) {
            patchwell.kill();
            patchwell.waitForFinished();
        }
        EXPECT_TRUE(testenv::endProgram(agent));
    }

    static void SetSetting(const QString& name, const QString& value) {
        platform::RegKey key;
        ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_ALL_ACCESS),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setText(name, value), platform::ERROR_SUCCESS);
    }

    // The next version and the setup program at the server, which starts with `options`.
    void Publish(const QByteArray& setup, const QStringList& options = {},
                 const std::optional<QByteArray>& version = QByteArray("1.0.0.2\n")) {
        // Without a version no file is written, which the server answers with 404. A version file
        // from an earlier round would stay, so a test that publishes repeatedly has to remove it
        // itself.
        if (version)
            server.writeDataFile(QStringLiteral("media/install/miruon/version.ini"), *version);
        server.writeDataFile(QStringLiteral("media/install/miruon/MiruonSetup.exe"), setup);
        // Started last, so that both files are in place before the first request can come.
        ASSERT_TRUE(server.start(options));
    }

    void Start(const QStringList& wrapper = {}, const QString& folder = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x11().display());
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        environment.insert(QStringLiteral("MIRUON_SETUP_RECORD"), record);
        // A platform chosen for the test run itself, such as offscreen, would keep the updater's
        // window off the X display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        patchwell.setProcessEnvironment(environment);
        patchwell.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!folder.isEmpty())
            patchwell.setWorkingDirectory(folder);
        // With the wrapper {NETNS_RUN} the program is NETNS_RUN and its one argument is
        // Patchwell's path. Without a wrapper, mid(1) is empty and Patchwell gets no arguments,
        // which matters because it refuses them.
        const QStringList command = wrapper + QStringList{QStringLiteral(PATCHWELL_PATH)};
        patchwell.start(command.first(), command.mid(1));
        ASSERT_TRUE(patchwell.waitForStarted());
        started.start();
    }

    // The exit code once it ended by itself within the time; -1 otherwise.
    int Ended(int timeoutMs = 20000) {
        // A crash and a timeout both give -1, so an expected 0 also proves an orderly end. Call
        // this once for each Start: waitForFinished answers false as well for a process already
        // seen to have ended.
        if (!patchwell.waitForFinished(timeoutMs) || patchwell.exitStatus() != QProcess::NormalExit)
            return -1;
        return patchwell.exitCode();
    }

    // The updater's dialog once the window manager has it.
    unsigned long Dialog() {
        unsigned long found = 0;
        // xdotool prints one decimal window id on each line, and the anchors in the pattern demand
        // the exact title. A window can be found by name before the window manager has taken it
        // over, hence the two further conditions. The result is 0 if the wait runs out, and the
        // tests check for that before they use it.
        waitUntil([&] {
            const QStringList ids =
                QString::fromUtf8(
                    x11().run({QStringLiteral("xdotool"), QStringLiteral("search"),
                               QStringLiteral("--name"), QStringLiteral("^자동업데이트$")}))
                    .split(u'\n', Qt::SkipEmptyParts);
            for (const QString& id : ids) {
                if (x11().isManaged(id.toULong()) && !x11().windowGeometry(id.toULong()).isEmpty())
                    found = id.toULong();
            }
            return found != 0;
        });
        return found;
    }

    // A control of the dialog on the screen, from its place in dialog units of the dialog's font,
    // inside the skin's frame (a 36-pixel caption and 1-pixel sides).
    static QRect Control(unsigned long dialog, int x, int y, int cx, int cy) {
        // The size of a dialog unit follows from the font. With another font than the dialog's
        // own, the pixels the tests sample and the point they click would miss the control.
        const Ux::DialogBaseUnits units = Ux::GetDialogBaseUnits(
            Ux::CreateDialogFont(QStringLiteral("돋움"), 9, 400, false).Font());
        // Items are placed relative to the inside of the frame. One at pixel (10, 40) there lies
        // at (11, 76) from the window's corner.
        return Ux::MapDialogItem(x, y, cx, cy, units)
            .translated(x11().windowGeometry(dialog).topLeft() + QPoint(1, 36));
    }

    // The updater started the installed agent again, once, without its update check.
    bool AgentCameBack() const {
        // The whole list is compared: one process with exactly this one argument. A second agent,
        // or one with other arguments, keeps the wait going until it fails.
        const QList<QStringList> expected{{agent, QStringLiteral("/NoUpdateCheck")}};
        return waitUntil([&] { return testenv::runningProgram(agent) == expected; });
    }

    // Gives the setup program's command line, one part for each line of the record, or nothing if
    // no record comes in time. A test that expects none spends the full waitMs. The record is not
    // deleted between runs, so its absence can only be checked before the first setup program has
    // run.
    std::optional<QStringList> SetupStarted(int waitMs = 5000) const {
        if (!waitUntil([&] { return QFile::exists(record); }, waitMs))
            return std::nullopt;
        return QString::fromUtf8(testenv::readFile(record)).split(u'\n', Qt::SkipEmptyParts);
    }

    // "LEVEL message" for each line of the run's log; the log of every run is dated today.
    QStringList LogLines() const {
        const QStringList files = QDir(logs).entryList({QStringLiteral("Patchwell-*")});
        if (files.isEmpty())
            return {};
        // One file only, named after today: runs of the same test append to it, so a test that
        // wants the lines of one run has to delete it in between.
        EXPECT_EQ(files, QStringList{QDate::currentDate().toString(
                             QStringLiteral("'Patchwell-'yyyy-MM-dd'.log'"))});
        // The multiline option lets ^ and $ match at each line, and the \r before $ demands line
        // ends of CR LF. A line of level INFO with the text "Auto Update: x" becomes "INFO Auto
        // Update: x"; a line of another shape is left out of the result.
        static const QRegularExpression line(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} +(\w+) : (.*)\r$)"),
            QRegularExpression::MultilineOption);
        QStringList lines;
        const QString log = QString::fromUtf8(testenv::readFile(logs + u'/' + files.first()));
        for (auto match = line.globalMatch(log); match.hasNext();) {
            const auto next = match.next();
            lines << next.captured(1) + u' ' + next.captured(2);
        }
        return lines;
    }

    // Keeps a picture only when ORVELLE_SCREENSHOTS names a folder; otherwise it does nothing, and
    // no test depends on it.
    static void Save(const QImage& image, const QString& name) {
        const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + u'/' + name);
    }

    static Ux::COLORREF At(const QImage& screen, QPoint point) {
        return Ux::FromQRgb(screen.pixel(point));
    }

    // The dialog on the screen wears the login window's frame from the skin's picture: its foot
    // is the skin's plain strip, with nothing of a window manager's grip below or on it; the
    // caption has the minimise button alone, where the login window's close button is, and the
    // plain caption where a maximise or close button would be.
    static void ExpectTheSkinsFrame(const QImage& screen, const QRect& window) {
        // Both pictures are brought to the same format without alpha, so that equal colours
        // compare as equal numbers.
        const QImage frame =
            QImage(QStringLiteral(SKIN_FOLDER "/Frame.png")).convertToFormat(QImage::Format_RGB32);
        const QImage shown = screen.convertToFormat(QImage::Format_RGB32);
        const auto matches = [&](const QImage& piece, QPoint at) {
            // Magenta marks the see-through pixels of the skin's picture. They are passed over,
            // since whatever lies beneath shows there.
            for (int y = 0; y < piece.height(); ++y)
                for (int x = 0; x < piece.width(); ++x)
                    if (piece.pixel(x, y) != qRgb(255, 0, 255) &&
                        piece.pixel(x, y) != shown.pixel(at + QPoint(x, y)))
                        return false;
            return true;
        };
        // The foot is one column of 8 pixels, repeated. In a window of 562 by 229 it is compared
        // at x 12 to 549 and y 221 to 228; the 12 pixels at either end belong to the corners.
        const QImage foot = frame.copy(12, 36, 1, 8);
        for (int x = 12; x < window.width() - 12; ++x)
            EXPECT_TRUE(matches(foot, window.topLeft() + QPoint(x, window.height() - 8)))
                << "the foot at x " << x;
        // QRect's bottom() is the last row inside the window, so these are the eight rows directly
        // beneath it. They must show the bare black root window.
        for (int y = window.bottom() + 1; y <= window.bottom() + 8; ++y)
            for (int x = window.left(); x <= window.right(); ++x)
                ASSERT_EQ(shown.pixel(x, y), qRgb(0, 0, 0))
                    << "below the window at " << x << ", " << y;
        // For a width of 562 the button covers x 524 to 553, and the plain caption checked next
        // covers x 494 to 521, just left of it.
        EXPECT_TRUE(
            matches(frame.copy(0, 64, 30, 28), window.topLeft() + QPoint(window.width() - 38, 4)))
            << "the minimise button";
        const QImage caption = frame.copy(12, 4, 1, 28);
        for (int x = window.width() - 68; x < window.width() - 40; ++x)
            EXPECT_TRUE(matches(caption, window.topLeft() + QPoint(x, 4)))
                << "a caption button at x " << x;
    }

    // Declared first and therefore destroyed last, after the server and the updater process that
    // work in these folders.
    testenv::IsolatedFolders folders;
    testenv::DevServerProcess server;
    QProcess patchwell;
    QElapsedTimer started;
    QString app;
    QString agent;
    QString logs;
    QString temp;
    QString record;
    // The version is the one Publish writes by default; a test that publishes another would need
    // another line.
    const QString kUpdateLine = QStringLiteral("INFO Auto Update: Version(1.0.0.2)");
    const QString kAgentAgainLine =
        QStringLiteral("INFO Auto Update: nothing was installed; the agent runs again");
};

TEST_F(Updater, WithNoUpdateDueNoWindowComesNothingIsLoggedAndItEndsWithZero) {
    // One watch spans the four rounds and is listening before the first start, so a window that is
    // up only briefly is counted too.
    MapWatch maps;
    ASSERT_TRUE(maps.ready()) << "xev did not start";
    const struct {
        const char* name;
        std::optional<QByteArray> version;  // none: no version file, 404
        bool offline;
    } cases[] = {
        {"the same version", QByteArray("1.0.0.1\r\n"), false},
        {"no version file", std::nullopt, false},
        {"an empty version file", QByteArray(), false},
        {"offline", QByteArray("1.0.0.2\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.stop();
        QFile::remove(server.dataFolder() + QStringLiteral("/media/install/miruon/version.ini"));
        Publish(setuptest::standIn(), {}, c.version);
        if (c.offline)
            Start({QStringLiteral(NETNS_RUN)});
        else
            Start();
        const int exitCode = Ended();
        // The wrapper ends with 77 where it cannot make a network namespace. The offline round is
        // the last one, so the skip comes after the other three were checked.
        if (c.offline && exitCode == 77)
            GTEST_SKIP() << "no network namespace on this machine";
        EXPECT_EQ(exitCode, 0);
        // Gives xev time to report a window that was mapped shortly before the end.
        testenv::pumpEvents(300);
        EXPECT_EQ(maps.Maps(), 0) << "a window was mapped";
        EXPECT_TRUE(QDir(logs).entryList(QDir::Files).isEmpty()) << "a log file";
        EXPECT_FALSE(SetupStarted(0));
        EXPECT_TRUE(testenv::runningProgram(agent).isEmpty()) << "the agent never ended";
    }
}

TEST_F(Updater, AnArgumentIsToldInOneLineAndEndsItWithTwoBeforeAnythingElse) {
    // A newer version is on offer, so an updater that went on in spite of its argument would leave
    // a log line or a setup record.
    Publish(setuptest::standIn(), {}, QByteArray("1.0.0.2\n"));
    for (const QString& argument :
         {QStringLiteral("foo"), QStringLiteral("/S"), QStringLiteral("--bogus")}) {
        // Start is not used here because it forwards the output to the test's own, while this test
        // has to read standard error.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x11().display());
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        environment.insert(QStringLiteral("MIRUON_SETUP_RECORD"), record);
        QProcess asking;
        asking.setProcessEnvironment(environment);
        asking.start(QStringLiteral(PATCHWELL_PATH), {argument});
        ASSERT_TRUE(asking.waitForFinished(5000));
        EXPECT_EQ(asking.exitCode(), 2) << argument.toStdString();
        // "/S" and "--bogus" are called a switch, "foo" an argument. Standard error is compared
        // whole, so a second line would fail as well.
        const bool isSwitch = argument.startsWith(u'/') || argument.startsWith(u'-');
        EXPECT_EQ(
            QString::fromLocal8Bit(asking.readAllStandardError()),
            QStringLiteral("Patchwell: unknown %1 \"%2\"; \"Patchwell --help\" lists what it "
                           "takes\n")
                .arg(isSwitch ? QStringLiteral("switch") : QStringLiteral("argument"), argument));
    }
    EXPECT_TRUE(QDir(logs).entryList(QDir::Files).isEmpty()) << "no update was begun";
    EXPECT_FALSE(SetupStarted(0));
}

TEST_F(Updater, TheDialogShowsTheBarMovingAndTheSignedSetupRunsSilently) {
    const QByteArray setup = setuptest::standIn();
    // About four seconds for the file.
    Publish(setup, {QStringLiteral("--setup-rate"), QString::number(setup.size() / 4)});
    Start();
    const unsigned long dialog = Dialog();
    ASSERT_NE(dialog, 0u) << "no dialog came";
    EXPECT_EQ(x11().windowProperty(dialog, QStringLiteral("_NET_WM_NAME")),
              QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"자동업데이트\""));
    // The skin's frame in place of the window manager's, which draws nothing around it.
    const QString hints = x11().windowProperty(dialog, QStringLiteral("_MOTIF_WM_HINTS"));
    // Flags, functions, decorations, ...: the decorations are given, and are none.
    const QStringList fields = hints.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    // A window without the property gives too few fields, and the test stops here before it
    // indexes them.
    ASSERT_GE(fields.size(), 3) << hints.toStdString();
    // Bit 0x2 says that the decorations field counts. Without it a window manager ignores the
    // field, and the zero checked next would mean nothing.
    EXPECT_TRUE(fields[0].trimmed().toUInt(nullptr, 16) & 0x2) << hints.toStdString();
    EXPECT_EQ(fields[2].trimmed(), QStringLiteral("0x0")) << hints.toStdString();
    const QRect window = x11().windowGeometry(dialog);
    EXPECT_EQ(window.size(), QSize(562, 229));

    const QRect bar = Control(dialog, 7, 25, 306, 14);
    const QRect button = Control(dialog, 135, 62, 50, 19);
    QImage screen;
    // The picture that met the condition is kept, so the checks below look at the same moment and
    // not at a later state of the download.
    ASSERT_TRUE(waitUntil([&] {
        screen = x11().screenshot();
        return At(screen, bar.topLeft() + QPoint(1, 1)) == kBarStart;
    })) << "the bar did not move";
    Save(screen, QStringLiteral("updater-downloading.png"));
    ExpectTheSkinsFrame(screen, window);
    EXPECT_EQ(At(screen, bar.topLeft()), kBorder);
    EXPECT_EQ(At(screen, bar.bottomRight()), kBorder);
    // The last pixel inside the border is still white: the bar has begun but is not full.
    EXPECT_EQ(At(screen, bar.bottomRight() - QPoint(1, 1)), kWhite) << "not done yet";
    // Counts dark pixels 3 pixels in from the button's edge, to leave its border out. The text
    // need not match a picture, only be there.
    int dark = 0;
    for (int y = button.top() + 3; y < button.bottom() - 3; ++y)
        for (int x = button.left() + 3; x < button.right() - 3; ++x)
            dark += qGray(screen.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20) << "the button's text";

    EXPECT_EQ(Ended(), 0);
    EXPECT_EQ(SetupStarted(),
              QStringList({temp + QStringLiteral("/MiruonSetup"), QStringLiteral("/S")}));
    EXPECT_EQ(LogLines(), QStringList{kUpdateLine});
}

TEST_F(Updater, WithoutALengthTheBarStaysEmptyAndTheSetupStillRuns) {
    const QByteArray setup = setuptest::standIn();
    Publish(setup, {QStringLiteral("--setup-without-length"), QStringLiteral("--setup-rate"),
                    QString::number(setup.size() / 3)});
    Start();
    const unsigned long dialog = Dialog();
    ASSERT_NE(dialog, 0u);
    // The download takes about three seconds, so half of it has passed when the picture is taken,
    // enough for a bar that moves to have moved.
    testenv::pumpEvents(1500);
    const QRect bar = Control(dialog, 7, 25, 306, 14);
    const QImage screen = x11().screenshot();
    Save(screen, QStringLiteral("updater-without-length.png"));
    for (int x = bar.left() + 1; x < bar.right(); ++x)
        ASSERT_EQ(At(screen, QPoint(x, bar.center().y())), kWhite) << x;
    EXPECT_EQ(Ended(), 0);
    EXPECT_TRUE(SetupStarted());
}

TEST_F(Updater, ACancelClickClosesTheDialogAtOnceStartsNothingAndTheNextUpdateBeginsAfresh) {
    const QByteArray setup = setuptest::standIn();
    // At this rate the file takes about twenty seconds. An end within ten can therefore only come
    // from the click, not from a finished download.
    Publish(setup, {QStringLiteral("--setup-rate"), QString::number(setup.size() / 20)});
    Start();
    const unsigned long dialog = Dialog();
    ASSERT_NE(dialog, 0u);
    const QRect bar = Control(dialog, 7, 25, 306, 14);
    // Once the bar has moved, some bytes have arrived, which the check of the partial file below
    // relies on.
    ASSERT_TRUE(waitUntil(
        [&] { return At(x11().screenshot(), bar.topLeft() + QPoint(1, 1)) == kBarStart; }));
    QElapsedTimer clicked;
    clicked.start();
    ASSERT_TRUE(x11().click(Control(dialog, 135, 62, 50, 19).center()));
    EXPECT_TRUE(waitUntil([&] { return x11().windowGeometry(dialog).isEmpty(); }, 1000))
        << "the dialog is still there";
    EXPECT_LT(clicked.elapsed(), 1000);
    EXPECT_EQ(Ended(10000), 0) << "within 10 s";
    EXPECT_LT(clicked.elapsed(), 10000);
    EXPECT_FALSE(SetupStarted(1000));
    EXPECT_TRUE(AgentCameBack());
    EXPECT_EQ(LogLines(), QStringList({kUpdateLine, kAgentAgainLine}));
    // Ended here so that the check after the next update tells whether that run started an agent.
    ASSERT_TRUE(testenv::endProgram(agent));
    const QString download = temp + QStringLiteral("/MiruonSetup");
    const QByteArray partial = testenv::readFile(download);
    EXPECT_GT(partial.size(), 0);
    EXPECT_LT(partial.size(), setup.size());

    // The next update deletes the partial file before it downloads: a second name for it
    // keeps the old bytes.
    const QString kept = temp + QStringLiteral("/partial");
    // Had the updater emptied and rewritten the same file, both names would show the new bytes.
    // Deleting only removes one name, and the new download becomes a file of its own.
    ASSERT_EQ(::link(QFile::encodeName(download).constData(), QFile::encodeName(kept).constData()),
              0);
    // Started without a rate, so this download runs at full speed. The published files are still
    // in the server's folder.
    server.stop();
    ASSERT_TRUE(server.start());
    Start();
    EXPECT_EQ(Ended(), 0);
    EXPECT_EQ(SetupStarted(), QStringList({download, QStringLiteral("/S")}));
    EXPECT_TRUE(testenv::runningProgram(agent).isEmpty()) << "the setup program starts it";
    EXPECT_TRUE(testenv::readFile(download) == setup);
    EXPECT_TRUE(testenv::readFile(kept) == partial);
}

TEST_F(Updater, ATerminationSignalCancelsAsTheButtonDoes) {
    const QByteArray setup = setuptest::standIn();
    Publish(setup, {QStringLiteral("--setup-rate"), QString::number(setup.size() / 20)});
    Start();
    ASSERT_NE(Dialog(), 0u);
    QElapsedTimer signalled;
    signalled.start();
    ::kill(pid_t(patchwell.processId()), SIGTERM);
    EXPECT_EQ(Ended(10000), 0);
    // Far below the twenty seconds of the download, so it is the signal that ended the program.
    EXPECT_LT(signalled.elapsed(), 2000);
    // This second of waiting also gives an agent time to appear, before the next check says that
    // none did.
    EXPECT_FALSE(SetupStarted(1000));
    // The desktop session ends: the agent does not come back.
    EXPECT_TRUE(testenv::runningProgram(agent).isEmpty());
    EXPECT_EQ(LogLines(), QStringList{kUpdateLine});
}

TEST_F(Updater, ASetupThatFailsTheCheckIsNeverStartedAndLeavesOneWarning) {
    using setuptest::Damage;
    const struct {
        const char* name;
        Damage damage;
        QString status;
    } cases[] = {
        {"unsigned", Damage::Unsigned, QStringLiteral("no-signature")},
        {"one byte changed", Damage::Tampered, QStringLiteral("bad-signature")},
        {"its block cut short", Damage::TruncatedBlock, QStringLiteral("truncated-block")},
        {"another key", Damage::ForeignKey, QStringLiteral("other-publisher")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.stop();
        // The rounds write to the same file of the day. Without this the three lines expected
        // below would be six in the second round.
        for (const QString& file : QDir(logs).entryList(QDir::Files))
            QFile::remove(logs + u'/' + file);
        Publish(setuptest::damaged(c.damage));
        Start();
        EXPECT_EQ(Ended(), 0);
        EXPECT_FALSE(SetupStarted(1000));
        EXPECT_TRUE(AgentCameBack());
        const QStringList lines = LogLines();
        ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines[0], kUpdateLine);
        EXPECT_TRUE(lines[1].startsWith(
            QStringLiteral("WARNING Auto Update: the setup program was not started: ")))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(u'(' + c.status + u')')) << lines[1].toStdString();
        EXPECT_EQ(lines[2], kAgentAgainLine);
        // The agent of one round must not pass for that of the next, so it is ended. The last
        // round leaves its agent running for the part after the loop.
        if (&c != &cases[std::size(cases) - 1]) {
            ASSERT_TRUE(testenv::endProgram(agent));
        }
    }

    // While an agent runs (the updater was started by hand), none is started beside it: a
    // second one would only make it open the home page.
    Start();
    EXPECT_EQ(Ended(), 0);
    // Three lines from the last round and two from this run: the update and the warning. The line
    // about the agent is not written a second time.
    EXPECT_EQ(LogLines().size(), 5) << LogLines().join(u'\n').toStdString();
    EXPECT_EQ(LogLines().count(kAgentAgainLine), 1);
    EXPECT_EQ(testenv::runningProgram(agent).size(), 1);
}

TEST_F(Updater, WithoutATempPathTheSetupLandsInTheCurrentFolder) {
    // Overwrites the folder from SetUp with an empty text; the setting itself stays.
    SetSetting(QStringLiteral("TempPath"), QString());
    const QString here = testenv::root() + QStringLiteral("/here");
    QDir().mkpath(here);
    Publish(setuptest::standIn());
    Start({}, here);
    EXPECT_EQ(Ended(), 0);
    // The setup program is started by its bare name, without a folder. The file itself is then
    // looked for in the folder the updater was started in.
    EXPECT_EQ(SetupStarted(), QStringList({QStringLiteral("MiruonSetup"), QStringLiteral("/S")}));
    EXPECT_TRUE(testenv::readFile(here + QStringLiteral("/MiruonSetup")) == setuptest::standIn());
}

}  // namespace
