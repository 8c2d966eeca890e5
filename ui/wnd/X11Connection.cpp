#include "ui/wnd/X11Connection.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>

namespace Ux {

namespace {

QtMessageHandler g_qtHandler = nullptr;
std::function<void()> g_lastWords;

void WatchQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    g_qtHandler(type, context, text);
    xcb_connection_t* connection = X11Connection();
    if (connection && xcb_connection_has_error(connection)) {
        if (g_lastWords)
            g_lastWords();
        ::_exit(1);
    }
}

}  // namespace

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void EndAtOnceWhenTheDisplayBreaks(std::function<void()> lastWords) {
    g_lastWords = std::move(lastWords);
    if (!g_qtHandler)
        g_qtHandler = qInstallMessageHandler(WatchQtMessages);
}

}  // namespace Ux
