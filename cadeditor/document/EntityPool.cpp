#include "cadeditor/document/EntityPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <vector>

namespace cad::entitypool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargest = 1024;  // larger ones come from the general heap
constexpr std::size_t kBlockSize = 256 * 1024;

struct FreeItem {
    FreeItem* next;
};

class Pool {
public:
    void* allocate(std::size_t size) {
        const std::size_t cls = (size + kGrain - 1) / kGrain;
        Lock lock(m_busy);
        m_inUse += cls * kGrain;
        if (FreeItem* item = m_free[cls]) {
            m_free[cls] = item->next;
            return item;
        }
        const std::size_t bytes = cls * kGrain;
        if (m_left < bytes) {
            if (m_used == m_blocks.size()) {
                void* block = std::malloc(kBlockSize);
                if (!block)
                    throw std::bad_alloc();
                m_blocks.push_back(block);
            }
            m_next = static_cast<char*>(m_blocks[m_used++]);
            m_left = kBlockSize;
        }
        void* p = m_next;
        m_next += bytes;
        m_left -= bytes;
        return p;
    }

    void release(void* p, std::size_t size) noexcept {
        const std::size_t cls = (size + kGrain - 1) / kGrain;
        Lock lock(m_busy);
        m_inUse -= cls * kGrain;
        auto* item = static_cast<FreeItem*>(p);
        item->next = m_free[cls];
        m_free[cls] = item;
        // All gone (a drawing closed): the next drawing is carved from the blocks' starts
        // again, its entities side by side in the order they come, as the first one's were.
        if (m_inUse == 0) {
            std::fill(std::begin(m_free), std::end(m_free), nullptr);
            m_used = 0;
            m_left = 0;
        }
    }

    std::size_t inUse() {
        Lock lock(m_busy);
        return m_inUse;
    }
    std::size_t reserved() {
        Lock lock(m_busy);
        return m_blocks.size() * kBlockSize;
    }

private:
    // Entities are made on the thread of their document's window; the lock is for the rare
    // other thread, and costs a few instructions when no one holds it.
    class Lock {
    public:
        explicit Lock(std::atomic_flag& flag) : m_flag(flag) {
            while (m_flag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { m_flag.clear(std::memory_order_release); }

    private:
        std::atomic_flag& m_flag;
    };

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    FreeItem* m_free[kLargest / kGrain + 1] = {};
    std::vector<void*> m_blocks;  // kept for the process's life: entities may outlive anything
    std::size_t m_used = 0;       // blocks carved from so far
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_inUse = 0;
};

Pool& pool() {
    static Pool* instance = new Pool;  // never destroyed: entities of static objects end later
    return *instance;
}

}  // namespace

void* allocate(std::size_t size) {
    if (!kPooled || size > kLargest)
        return ::operator new(size);
    return pool().allocate(size);
}

void release(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    if (!kPooled || size > kLargest) {
        ::operator delete(p);
        return;
    }
    pool().release(p, size);
}

std::size_t bytesInUse() {
    return kPooled ? pool().inUse() : 0;
}

std::size_t bytesReserved() {
    return kPooled ? pool().reserved() : 0;
}

}  // namespace cad::entitypool
