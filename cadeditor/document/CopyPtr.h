#pragma once

#include <memory>

namespace cad {

// An owning pointer that copies what it points to: optional parts of records that are copied
// with their record (undo snapshots, clones), and null for the many records without them.
template <typename T>
class CopyPtr {
public:
    CopyPtr() = default;
    explicit CopyPtr(std::unique_ptr<T> p) : m_p(std::move(p)) {}
    CopyPtr(const CopyPtr& other) : m_p(other.m_p ? clone(*other.m_p) : nullptr) {}
    CopyPtr(CopyPtr&&) noexcept = default;
    CopyPtr& operator=(const CopyPtr& other) {
        if (this != &other)
            m_p = other.m_p ? clone(*other.m_p) : nullptr;
        return *this;
    }
    CopyPtr& operator=(CopyPtr&&) noexcept = default;

    T* get() const { return m_p.get(); }
    T* operator->() const { return m_p.get(); }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset(std::unique_ptr<T> p = nullptr) { m_p = std::move(p); }
    // The part, made when missing.
    T& ensure() {
        if (!m_p)
            m_p = std::make_unique<T>();
        return *m_p;
    }

private:
    static std::unique_ptr<T> clone(const T& t) {
        if constexpr (requires { t.clone(); })
            return std::unique_ptr<T>(static_cast<T*>(t.clone().release()));
        else
            return std::make_unique<T>(t);
    }
    std::unique_ptr<T> m_p;
};

}  // namespace cad
