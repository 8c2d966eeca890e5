#pragma once

#include <QApplication>
#include <memory>

#include "tests/common/ApplicationEnvironment.h"
#include "tests/common/X11Session.h"

namespace testenv {

// A test process's X session and its application on it: the session starts first, then a
// QApplication on the xcb platform connects to its display and its session bus. A test binary
// registers one:
//     testing::AddGlobalTestEnvironment(new testenv::X11Environment({...}));
class X11Environment : public ApplicationEnvironment<QApplication> {
public:
    explicit X11Environment(const X11Session::Options& options = {});
    ~X11Environment() override;

    void SetUp() override;
    void TearDown() override;

    // The session of the running test process.
    static X11Session& session();

private:
    X11Session::Options m_options;
    std::unique_ptr<X11Session> m_session;
};

inline X11Session& x11() {
    return X11Environment::session();
}

}  // namespace testenv
