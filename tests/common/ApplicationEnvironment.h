#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace testenv {

// The one application object of a test process, made before its first test and ended after
// its last: a QApplication where fonts, pixmaps and widgets are used, a QCoreApplication where
// only QtDBus and Qt's event loop are. A test lists the source that registers the kind it needs.
template <class Application>
class ApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "orvelle_tests";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<Application>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<Application> m_application;
};

}  // namespace testenv
