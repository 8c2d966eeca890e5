// The member's password in the desktop's keyring: the agent against gnome-keyring-daemon on a
// session bus of the test's own, read back with secret-tool, and on desktops without one.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QJsonObject>
#include <QProcess>

#include "platform/registry/Registry.h"
#include "tests/common/EventWait.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/SessionBus.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Orvelle\\Miruon");
const QString kMobile = QStringLiteral("01012345678");
// signInAndEnd counts this line in the log, so its text must match the agent's own, and the number
// in it must match kMobile, which SetUp stores as the account.
const QString kSignedIn = QStringLiteral("미르온에 로그인 되었습니다. (01012345678)");

// openssl takes -K and -iv as hex digits, two to a byte, while the key and IV are defined as plain
// text; "01" becomes "3031".
QString Hex(const char* text) {
    return QString::fromLatin1(QByteArray(text).toHex());
}

// openssl, the independent reader of the cipher text: `decrypt` or encrypt `input`.
QString Openssl(const QByteArray& input, bool decrypt) {
    // With -K and -iv given outright, openssl derives no key and writes no salt header, so the
    // result is the bare cipher text. -A keeps the base64 on a single line in both directions.
    QStringList arguments{QStringLiteral("enc"),     QStringLiteral("-aes-256-cbc"),
                          QStringLiteral("-K"),      Hex(ORVELLE_PASSWORD_KEY_TEXT),
                          QStringLiteral("-iv"),     Hex(ORVELLE_PASSWORD_IV_TEXT),
                          QStringLiteral("-base64"), QStringLiteral("-A")};
    if (decrypt)
        arguments << QStringLiteral("-d");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    openssl.write(input);
    // openssl reads until its input ends; left open, it would not finish and the wait below would
    // run into its time limit.
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    // A failed run gives a null string. After a decryption that differs from "demo", so text that
    // cannot be deciphered fails the comparison in the test.
    return openssl.exitCode() == 0 ? QString::fromUtf8(openssl.readAllStandardOutput()) : QString();
}

// gnome-keyring-daemon on `bus`, its login keyring made and unlocked with a password on its
// standard input, as a desktop's log-in does.
class KeyringDaemon {
public:
    explicit KeyringDaemon(const testenv::SessionBus& bus) {
        m_process.setProcessEnvironment(
            bus.environmentFor(QProcessEnvironment::systemEnvironment()));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        m_process.waitForStarted();
        m_process.write("the member's log-in password");
        // The password is written without a line break, so closing the channel is what marks its
        // end.
        m_process.closeWriteChannel();
        m_process.waitForBytesWritten();
        // A started process has not necessarily claimed its name on the bus yet, so the bus itself
        // is asked until org.freedesktop.secrets has an owner. gdbus prints the answer as
        // "(true,)", hence the search for "true". If the wait runs out, m_ready stays false and
        // the test stops at isReady().
        m_ready = testenv::waitUntil([&] {
            QProcess ask;
            ask.setProcessEnvironment(m_process.processEnvironment());
            ask.start(
                QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("org.freedesktop.secrets")});
            ask.waitForFinished();
            return ask.readAllStandardOutput().contains("true");
        });
    }
    ~KeyringDaemon() {
        m_process.terminate();
        // Five seconds to end by itself, then it is killed. The last wait collects a killed
        // process before m_process is destroyed, and returns at once if it had already ended.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Each test gets folders, settings and a dev server of its own. Within a test the registry and
// App.log outlive every agent start, so a later start meets what the earlier one left, and log
// counts add up.
class AgentKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        logFolder = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(logFolder);
        platform::RegKey key;
        ASSERT_EQ(key.create(kSettingsKey, platform::KEY_ALL_ACCESS), platform::ERROR_SUCCESS);
        key.setText(QStringLiteral("LogPath"), logFolder);
        key.setText(QStringLiteral("Mobile"), kMobile);
        // What an earlier version stored.
        key.setText(QStringLiteral("Password"), Openssl("demo", false));
        // Nothing in these tests clicks or types, so the sign-in that signInAndEnd waits for
        // depends on this setting.
        key.setDword(QStringLiteral("AutoLogin"), 1);
        ASSERT_TRUE(server.start());

        // The server must be running by now, since its port goes into the agent's base URL.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        environment.insert(QStringLiteral("MIRUON_HOME_PAGE_URL"),
                           QStringLiteral("https://home.test/miruon"));
        environment.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The address of whatever session bus the tests were run from is not passed on. A test
        // that wants a bus adds its own through environmentFor.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Starts the agent, waits for its automatic sign-in and ends it as a log-out does.
    bool signInAndEnd() {
        // The log still holds the sign-ins of earlier starts, so only a line beyond this count
        // belongs to this one: on the second start, with one there already, it waits for two.
        const qsizetype before = appLog().count(kSignedIn);
        QProcess agent;
        agent.setProcessEnvironment(environment);
        agent.setProcessChannelMode(QProcess::ForwardedChannels);
        agent.start(QStringLiteral(MIRUON_PATH), {});
        // The result is kept rather than returned here, so the agent is ended whether or not it
        // signed in.
        const bool signedIn =
            testenv::waitUntil([&] { return appLog().count(kSignedIn) > before; }, 15000);
        ::kill(pid_t(agent.processId()), SIGTERM);
        agent.waitForFinished(5000);
        return signedIn;
    }

    QString appLog() const {
        return QString::fromUtf8(testenv::readFile(logFolder + QStringLiteral("/App.log")));
    }

    static QString storedPassword() {
        platform::RegKey key;
        std::vector<platform::RegValue> values;
        key.open(kSettingsKey, platform::KEY_READ);
        key.values(values);
        for (const platform::RegValue& value : values)
            if (value.name == QStringLiteral("Password"))
                return platform::regTextFromData(value.data);
        return QStringLiteral("<none>");
    }

    // What secret-tool finds filed under the member's number.
    QString keyringPassword() const {
        // Uses the same environment as the agent, so it asks the keyring on the test's bus only
        // after the test has put that bus into `environment`.
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("mobile"), kMobile});
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    testenv::IsolatedFolders folders;  // first: everything below lives in them
    QString logFolder;
    testenv::DevServerProcess server;
    QProcessEnvironment environment;
};

}  // namespace

TEST_F(AgentKeyring, WithAKeyringTheRegistryHoldsNoSecretAndTheSignInStillWorks) {
    // Declared before the daemon, and so destroyed after it: the daemon ends while its bus still
    // runs.
    const testenv::SessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const KeyringDaemon keyring(bus);
    ASSERT_TRUE(keyring.isReady()) << "gnome-keyring-daemon did not come up";
    environment = bus.environmentFor(environment);

    // The first start moves the earlier cipher text into the keyring and clears it.
    ASSERT_TRUE(signInAndEnd()) << appLog().toStdString();
    EXPECT_EQ(storedPassword(), QString()) << "the registry holds no secret";
    EXPECT_EQ(keyringPassword(), QStringLiteral("demo"));
    EXPECT_EQ(appLog().count(QStringLiteral(
                  "INFO  : Password: moved from the registry into the desktop's keyring")),
              1)
        << appLog().toStdString();
    EXPECT_FALSE(appLog().contains(QStringLiteral("WARN")));

    // The next start finds it there by the number, and signs in with it.
    ASSERT_TRUE(signInAndEnd()) << appLog().toStdString();
    EXPECT_EQ(storedPassword(), QString());
    // The log covers both starts, so a count still at 1 shows that the second moved nothing.
    EXPECT_EQ(appLog().count(QStringLiteral("moved from the registry")), 1);
    int signIns = 0;
    for (const auto& record : server.records())
        signIns += record.toObject().value(QStringLiteral("path")).toString() ==
                   QStringLiteral("/mobile/desktop-token/");
    // The server's records span both starts too: one token request for each, with no retry in
    // between.
    EXPECT_EQ(signIns, 2);
}

TEST_F(AgentKeyring, WithoutOneTheCipherTextStaysAndEachStartSaysSoOnce) {
    const testenv::SessionBus bus;
    const struct {
        const char* desktop;
        bool withBus;
        QString reason;
    } cases[] = {
        {"no session bus", false, QStringLiteral("there is no session bus")},
        {"a bus without a Secret Service", true,
         QStringLiteral("no Secret Service runs on the session bus")},
    };
    // Warnings add up in the shared log: one in all after the first case, two after the second.
    // Together with the count of the case's own reason, this leaves no room for any other warning.
    int starts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (c.withBus)
            environment = bus.environmentFor(environment);
        ASSERT_TRUE(signInAndEnd()) << appLog().toStdString();
        ++starts;
        // Deciphered rather than compared with the bytes SetUp stored, so it asks only that the
        // password can still be recovered with the same key and IV.
        EXPECT_EQ(Openssl(storedPassword().toLatin1() + '\n', true), QStringLiteral("demo"));
        EXPECT_EQ(appLog().count(QStringLiteral("WARN")), starts) << appLog().toStdString();
        EXPECT_EQ(appLog().count(QStringLiteral("WARN  : Password: %1; the password is kept as "
                                                "cipher text in the registry instead")
                                     .arg(c.reason)),
                  1);
    }
}
