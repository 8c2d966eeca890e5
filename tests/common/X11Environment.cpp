#include "tests/common/X11Environment.h"

#include <stdlib.h>

namespace testenv {

namespace {
X11Session* g_session = nullptr;
}  // namespace

X11Environment::X11Environment(const X11Session::Options& options) : m_options(options) {}

X11Environment::~X11Environment() = default;

void X11Environment::SetUp() {
    m_session = std::make_unique<X11Session>(m_options);
    ASSERT_TRUE(m_session->isRunning()) << "no private X session (Xvfb, openbox, trayer)";
    g_session = m_session.get();
    ::setenv("DISPLAY", m_session->display().toLocal8Bit().constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_session->sessionBus().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // A plain X server, even where the tests run on a Wayland desktop: not taken for Xwayland.
    ::unsetenv("WAYLAND_DISPLAY");
    ApplicationEnvironment::SetUp();
}

void X11Environment::TearDown() {
    ApplicationEnvironment::TearDown();
    g_session = nullptr;
    m_session.reset();
}

X11Session& X11Environment::session() {
    return *g_session;
}

}  // namespace testenv
