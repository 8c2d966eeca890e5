#include "cadeditor/formats/dxf/ThreadedGroupSource.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace cad::dxf {

namespace {

constexpr size_t kChunk = 8192;  // groups handed over at a time
constexpr size_t kAhead = 4;     // chunks the splitting thread may run ahead

struct Chunk {
    std::vector<Group> groups;
    std::vector<int> lines;  // of each group's code
    bool last = false;
};

}  // namespace

struct ThreadedGroupSource::Shared {
    AsciiGroupSource& source;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> ready;
    bool stop = false;
    QString error, endWhere;
    std::thread worker;

    // The consumer's side: the chunk being read and where in it.
    Chunk current;
    size_t at = 0;
    bool finished = false;
    int line = 0;

    explicit Shared(AsciiGroupSource& s) : source(s) {}

    void split() {
        for (;;) {
            Chunk chunk;
            chunk.groups.resize(kChunk);
            chunk.lines.resize(kChunk);
            size_t n = 0;
            while (n < kChunk && source.next(chunk.groups[n]))
                chunk.lines[n++] = source.line();
            chunk.groups.resize(n);
            chunk.lines.resize(n);
            chunk.last = n < kChunk;
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || ready.size() < kAhead; });
            if (stop)
                return;
            if (chunk.last) {
                error = source.error();
                endWhere = source.endWhere();
            }
            ready.push_back(std::move(chunk));
            changed.notify_all();
            if (ready.back().last)
                return;
        }
    }
};

ThreadedGroupSource::ThreadedGroupSource(AsciiGroupSource& source)
    : m_shared(std::make_unique<Shared>(source)) {
    m_shared->worker = std::thread([s = m_shared.get()] { s->split(); });
}

ThreadedGroupSource::~ThreadedGroupSource() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_all();
    m_shared->worker.join();
}

bool ThreadedGroupSource::next(Group& group) {
    Shared& s = *m_shared;
    while (s.at >= s.current.groups.size()) {
        if (s.finished)
            return false;
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return !s.ready.empty(); });
        s.current = std::move(s.ready.front());
        s.ready.pop_front();
        s.at = 0;
        s.finished = s.current.last;
        lock.unlock();
        s.changed.notify_all();
    }
    s.line = s.current.lines[s.at];
    group = s.current.groups[s.at++];
    return true;
}

QString ThreadedGroupSource::error() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->finished ? m_shared->error : QString();
}

QString ThreadedGroupSource::where() const {
    return QStringLiteral("%1번째 줄").arg(m_shared->line);
}

QString ThreadedGroupSource::endWhere() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->endWhere;
}

bool ThreadedGroupSource::stringsAreUtf8() const {
    return m_shared->source.stringsAreUtf8();
}

}  // namespace cad::dxf
