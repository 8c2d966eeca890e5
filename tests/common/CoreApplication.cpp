// QtDBus and Qt's event loop want an application object: one per test process, for the tests
// that list this file among their sources.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace {

class CoreApplication : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "orvelle_tests";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_application;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new CoreApplication);

}  // namespace
