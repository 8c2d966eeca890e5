#pragma once

#include <QImage>
#include <QMovie>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

// An animated picture (a GIF through QMovie) that plays from the start and keeps moving
// while its window's thread is busy: on X11 a thread of its own puts the frames on the screen
// through a connection of its own, since the window's thread does not paint while it
// converts. Elsewhere QMovie plays it on the window's thread.
class AnimatedPicture : public QWidget {
    Q_OBJECT

public:
    AnimatedPicture(const QString& fileName, QWidget* parent);
    ~AnimatedPicture() override;

    int frameCount() const { return static_cast<int>(m_frames.size()); }
    // The frame on the screen now.
    int currentFrame() const { return m_current.load(); }
    // Whether the frames are put on the screen by the drawing thread.
    bool drawsOnItsOwn() const { return m_thread.joinable(); }
    // Whether it is moving, by either way of playing.
    bool isPlaying() const { return m_thread.joinable() || m_movie.state() == QMovie::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startPlaying();
    void stopPlaying();
    void drawFrames(xcb_connection_t* connection, unsigned window, int depth, QPoint offset);

    QMovie m_movie;
    std::vector<QImage> m_frames;
    std::vector<int> m_delays;  // milliseconds
    std::atomic<int> m_current{0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};
