#include "tests/common/MapWatch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace testenv {

MapWatch::MapWatch(const QString& display) {
    m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        m_connection,
        xcb_change_window_attributes_checked(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask));
    m_ready = error == nullptr;
    std::free(error);
}

MapWatch::~MapWatch() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

void MapWatch::read() {
    if (!m_ready)
        return;
    // A round trip, so that every event of what happened before the call has come in.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            m_mapped.push_back(map->window);
            if (const auto framed = m_framed.find(map->window); framed != m_framed.end())
                m_mapped.push_back(framed->second);
        } else if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
            // A window the manager frames is mapped inside its frame, out of the root's sight:
            // the frame's map stands for it.
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            m_framed[reparent->parent] = reparent->window;
        }
        std::free(event);
    }
}

std::vector<unsigned> MapWatch::mapped() {
    read();
    return m_mapped;
}

void MapWatch::forget() {
    read();
    m_mapped.clear();
}

bool MapWatch::contains(const std::vector<unsigned>& windows, unsigned window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace testenv
