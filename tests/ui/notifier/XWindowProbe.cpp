#include "tests/ui/notifier/XWindowProbe.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
    return {reply, &std::free};
}

xcb_connection_t* connectionOf(void* connection) {
    return static_cast<xcb_connection_t*>(connection);
}

}  // namespace

XWindowProbe::XWindowProbe(const QString& display) {
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    xcb_connection_t* connection = connectionOf(m_connection);
    owned(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0),
                                         nullptr));
}

XWindowProbe::~XWindowProbe() {
    stopSampling();
    xcb_disconnect(connectionOf(m_connection));
}

void XWindowProbe::startSampling(unsigned long window) {
    m_stop = false;
    m_samples.clear();
    m_sampler = std::thread([this, window] {
        xcb_connection_t* connection = connectionOf(m_connection);
        const QByteArray name = "_NET_WM_WINDOW_OPACITY";
        const auto atom = owned(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr));
        const auto start = std::chrono::steady_clock::now();
        while (!m_stop) {
            const auto attributes = owned(xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr));
            const auto opacity = owned(xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr));
            Sample sample;
            sample.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            sample.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            sample.opacity = 1.0;
            if (opacity && opacity->value_len == 1)
                sample.opacity =
                    *static_cast<const std::uint32_t*>(xcb_get_property_value(opacity.get())) /
                    double(0xFFFFFFFFu);
            m_samples.push_back(sample);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

std::vector<XWindowProbe::Sample> XWindowProbe::stopSampling() {
    m_stop = true;
    if (m_sampler.joinable())
        m_sampler.join();
    return m_samples;
}

QImage XWindowProbe::cursorImage() const {
    xcb_connection_t* connection = connectionOf(m_connection);
    const auto cursor = owned(xcb_xfixes_get_cursor_image_reply(
        connection, xcb_xfixes_get_cursor_image(connection), nullptr));
    if (!cursor)
        return {};
    QImage image(cursor->width, cursor->height, QImage::Format_ARGB32);
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
    for (int y = 0; y < cursor->height; ++y)
        for (int x = 0; x < cursor->width; ++x)
            image.setPixel(x, y, pixels[y * cursor->width + x]);
    return image;
}
