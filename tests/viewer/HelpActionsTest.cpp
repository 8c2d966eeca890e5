// The help and home page actions open the service's pages through the desktop's opener, which
// hands addresses to $BROWSER: here a script that notes them.

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <optional>

#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "viewer/Action.h"
#include "viewer/frmMiruonCAD.h"

namespace {

const char* const kVariables[] = {"BROWSER", "XDG_CURRENT_DESKTOP", "MIRUON_SERVICE_BASE_URL",
                                  "MIRUON_HOME_PAGE_URL"};

void setVariable(const char* name, const std::optional<QByteArray>& value) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

}  // namespace

TEST(HelpActions, OpenTheHelpPageAndTheHomePageOfTheConfiguredService) {
    const QString log = testenv::root() + QStringLiteral("/browser.log");
    const QString browser = testenv::root() + QStringLiteral("/browser");
    testenv::writeFile(
        browser, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log).toUtf8());
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto restore = qScopeGuard([] {
        for (const char* name : kVariables)
            qunsetenv(name);
    });
    setVariable("BROWSER", browser.toUtf8());
    setVariable("XDG_CURRENT_DESKTOP", std::nullopt);

    const QString builtInBase = QStringLiteral(BUILT_IN_SERVICE_BASE_URL);
    const struct {
        const char* what;
        std::optional<QByteArray> base;
        std::optional<QByteArray> home;
        QString help;
        QString homePage;
    } cases[] = {
        {"built in", std::nullopt, std::nullopt, builtInBase + QStringLiteral("/guide/menual05"),
         QStringLiteral(BUILT_IN_HOME_PAGE_URL)},
        {"a server alone serves the home page too", "http://127.0.0.1:8080/", std::nullopt,
         QStringLiteral("http://127.0.0.1:8080/guide/menual05"),
         QStringLiteral("http://127.0.0.1:8080/")},
        {"a home page of its own", "http://127.0.0.1:8080", "https://home.test/miruon",
         QStringLiteral("http://127.0.0.1:8080/guide/menual05"),
         QStringLiteral("https://home.test/miruon")},
    };
    TfrmMiruonCAD form({}, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        setVariable("MIRUON_SERVICE_BASE_URL", c.base);
        setVariable("MIRUON_HOME_PAGE_URL", c.home);
        form.actHelp->trigger();
        ASSERT_TRUE(testenv::waitUntil([&] { return testenv::readFile(log).count('\n') == 1; }));
        form.actHomePage->trigger();
        ASSERT_TRUE(testenv::waitUntil([&] { return testenv::readFile(log).count('\n') == 2; }));
        EXPECT_EQ(QString::fromUtf8(testenv::readFile(log)), c.help + u'\n' + c.homePage + u'\n');
    }
}
