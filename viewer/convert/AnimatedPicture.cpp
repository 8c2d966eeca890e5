#include "viewer/convert/AnimatedPicture.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

using Reply = std::unique_ptr<void, decltype(&::free)>;

// A ZPixmap of this depth that QImage's 32-bit pixels fill as they are: four bytes a pixel,
// rows on four bytes, least significant byte first as on this machine.
bool takesQImagePixels(xcb_connection_t* connection, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

}  // namespace

AnimatedPicture::AnimatedPicture(const QString& fileName, QWidget* parent)
    : QWidget(parent), m_movie(fileName) {
    m_movie.setCacheMode(QMovie::CacheAll);
    for (int i = 0; m_movie.jumpToFrame(i); ++i) {
        m_frames.push_back(m_movie.currentImage().convertToFormat(QImage::Format_RGB32));
        m_delays.push_back(std::max(10, m_movie.nextFrameDelay()));
    }
    m_movie.jumpToFrame(0);
    if (!m_frames.empty())
        resize(m_frames.front().size());
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_movie, &QMovie::frameChanged, this, [this](int frame) {
        m_current = frame;
        update();
    });
}

AnimatedPicture::~AnimatedPicture() {
    stopPlaying();
}

void AnimatedPicture::paintEvent(QPaintEvent*) {
    if (m_frames.empty())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_frames[std::clamp<int>(m_current, 0, frameCount() - 1)]);
}

void AnimatedPicture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startPlaying();
}

void AnimatedPicture::hideEvent(QHideEvent* event) {
    stopPlaying();
    QWidget::hideEvent(event);
}

// Pressing the picture is not pressing what lies under it.
void AnimatedPicture::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void AnimatedPicture::startPlaying() {
    if (m_frames.size() < 2 || m_thread.joinable() || m_movie.state() == QMovie::Running)
        return;
    const QWidget* top = window();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && top->devicePixelRatio() == 1) {
        const auto window = static_cast<xcb_window_t>(top->winId());
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const Reply geometry(
            xcb_connection_has_error(connection)
                ? nullptr
                : xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
            &::free);
        const auto* g = static_cast<const xcb_get_geometry_reply_t*>(geometry.get());
        if (g && takesQImagePixels(connection, g->depth)) {
            m_stop = false;
            m_thread = std::thread(&AnimatedPicture::drawFrames, this, connection, window, g->depth,
                                   mapTo(top, QPoint(0, 0)));
            return;
        }
        xcb_disconnect(connection);
    }
    m_movie.start();
}

void AnimatedPicture::stopPlaying() {
    m_movie.stop();
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// The drawing thread: every frame for its delay, until stopped. The window's thread paints
// the same frame when it paints at all, so the two never show different ones for long.
void AnimatedPicture::drawFrames(xcb_connection_t* connection, unsigned window, int depth,
                                 QPoint offset) {
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    std::unique_lock lock(m_mutex);
    for (int frame = m_current; !m_stop; frame = (frame + 1) % frameCount()) {
        const QImage& image = m_frames[frame];
        m_current = frame;
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, image.width(),
                      image.height(), offset.x(), offset.y(), 0, depth, image.sizeInBytes(),
                      image.constBits());
        xcb_flush(connection);
        // Errors (the window gone) come back as events of this connection alone.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            ::free(event);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_delays[frame]),
                        [this] { return m_stop; });
    }
    xcb_free_gc(connection, gc);
    xcb_disconnect(connection);
}
