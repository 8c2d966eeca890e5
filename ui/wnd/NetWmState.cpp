#include "ui/wnd/NetWmState.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/wnd/X11Connection.h"

namespace Ux {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

bool addNetWmStates(QWidget* window, const QByteArrayList& states) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");

    std::vector<xcb_atom_t> atoms;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> current(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, property, XCB_ATOM_ATOM, 0, 1024),
            nullptr),
        &std::free);
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(values, values + current->value_len);
    }
    for (const QByteArray& state : states) {
        const xcb_atom_t atom = internAtom(connection, state);
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
    return true;
}

}  // namespace Ux
