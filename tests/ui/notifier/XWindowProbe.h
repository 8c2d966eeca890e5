#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <thread>
#include <vector>

// Reads what the X server shows of a window on a connection of its own, beside the
// application's: its opacity and whether it is mapped, sampled every few milliseconds on a
// thread of its own; and the pointer's cursor image.
class XWindowProbe {
public:
    struct Sample {
        double ms;  // since the sampling began
        bool mapped;
        double opacity;  // 1 without _NET_WM_WINDOW_OPACITY
    };

    explicit XWindowProbe(const QString& display);
    ~XWindowProbe();

    void startSampling(unsigned long window);
    std::vector<Sample> stopSampling();

    // The cursor the pointer shows now (XFixes), as a picture.
    QImage cursorImage() const;

private:
    void* m_connection = nullptr;
    std::thread m_sampler;
    std::atomic<bool> m_stop{false};
    std::vector<Sample> m_samples;
};
