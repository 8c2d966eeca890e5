#include "support/ServiceUrls.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/net/ServiceAddress.h"

namespace {

// Sets or removes one environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QByteArray>& value) : m_name(name) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable() { qunsetenv(m_name); }

private:
    const char* m_name;
};

}  // namespace

TEST(ServiceUrls, TheEnvironmentOverridesTheBuiltInAddresses) {
    const QString builtInBase = QStringLiteral(BUILT_IN_SERVICE_BASE_URL);
    const QString builtInHome = QStringLiteral(BUILT_IN_HOME_PAGE_URL);
    const struct {
        const char* what;
        std::optional<QByteArray> base;
        std::optional<QByteArray> home;
        QString expectedBase;
        QString expectedHome;
    } cases[] = {
        {"nothing set", std::nullopt, std::nullopt, builtInBase, builtInHome},
        {"empty counts as unset", "", "", builtInBase, builtInHome},
        {"a server alone is the home page too", "http://127.0.0.1:8080", std::nullopt,
         "http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"its final slashes go", "http://127.0.0.1:8080//", "", "http://127.0.0.1:8080",
         "http://127.0.0.1:8080/"},
        {"a home page of its own wins", "http://127.0.0.1:8080", "https://home.test/miruon",
         "http://127.0.0.1:8080", "https://home.test/miruon"},
        {"a home page alone", std::nullopt, "https://home.test/miruon", builtInBase,
         "https://home.test/miruon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable base("MIRUON_SERVICE_BASE_URL", c.base);
        const ScopedVariable home("MIRUON_HOME_PAGE_URL", c.home);
        EXPECT_EQ(ServiceBaseUrl(), c.expectedBase);
        EXPECT_EQ(HomePageUrl(), c.expectedHome);
        EXPECT_EQ(ServiceUrl(QStringLiteral("/mobile/desktop-token/")),
                  c.expectedBase + QStringLiteral("/mobile/desktop-token/"));
    }
}

TEST(ServiceUrls, SecretsTravelOverHttpsOrToThisMachineOnly) {
    EXPECT_TRUE(
        platform::secretTransportProblem(QStringLiteral(BUILT_IN_SERVICE_BASE_URL)).isEmpty())
        << "the built-in address may carry the password";
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.orvelle.com/mobile/desktop-token/", true},
        {"HTTPS://10.0.0.7:8443/mobile/desktop-token/", true},
        {"http://127.0.0.1:8080/mobile/desktop-token/", true},
        {"http://127.3.4.5/x", true},
        {"http://localhost:8080/x", true},
        {"http://[::1]:8080/x", true},
        {"http://www.orvelle.com/mobile/desktop-token/", false},
        {"http://10.77.0.1:8080/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://localhost.example.com/x", false},
        {"ftp://127.0.0.1/x", false},
        {"127.0.0.1:8080/x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString problem = platform::secretTransportProblem(QString::fromLatin1(c.url));
        EXPECT_EQ(problem.isEmpty(), c.allowed) << c.url << ": " << problem.toStdString();
    }
}
