#pragma once

// Files that a skin must neither wait for nor swallow.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace testenv {

// A FIFO nobody writes to. A reader that waits in open() for a writer would wait for ever; after
// two seconds the watchdog plays the writer for a moment, so such a reader ends then instead,
// late enough to fail any bound a test sets.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(const QString& path) : m_path(QFile::encodeName(path)) {
        QFile::remove(path);
        ::mkfifo(m_path.constData(), 0600);
        m_watchdog = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            while (!m_done && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Succeeds only while a reader waits; it then sees the end of the file.
            while (!m_done) {
                const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~UnwrittenFifo() {
        m_done = true;
        m_watchdog.join();
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done = false;
    std::thread m_watchdog;
};

// `bytes` followed by zeros up to `size` bytes, at `path` (sparse, so quick to make).
inline void writeOversize(const QString& path, const QByteArray& bytes, qint64 size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.resize(size);
}

// A link at `path` to the endless /dev/urandom.
inline void linkToRandom(const QString& path) {
    QFile::remove(path);
    QFile::link(QStringLiteral("/dev/urandom"), path);
}

// Puts at `path`, in turn, a FIFO, a link to /dev/urandom and `content` padded to 17 MiB, and
// calls `loadFails` on each: it must say the file is missing and take no time over it.
inline void forEachHostileFile(const QString& path, const QByteArray& content,
                               const std::function<void()>& loadFails) {
    const struct {
        const char* what;
        std::function<void()> make;  // none for the FIFO
    } cases[] = {
        {"a FIFO", {}},
        {"a link to /dev/urandom", [&] { linkToRandom(path); }},
        // The content, and padding after it that a parser would not mind.
        {"17 MiB", [&] { writeOversize(path, content, 17 << 20); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        std::optional<UnwrittenFifo> fifo;
        if (c.make)
            c.make();
        else
            fifo.emplace(path);
        QElapsedTimer took;
        took.start();
        loadFails();
        EXPECT_LT(took.elapsed(), 1000);
    }
}

}  // namespace testenv
