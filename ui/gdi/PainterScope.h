#pragma once

#include <QPainter>
#include <optional>

namespace Ux {

class CDC;

// A QPainter set up for one drawing call: on the memory context's bitmap, or the borrowed
// painter with its state saved; clipped to what the context may draw; in logical units.
class PainterScope {
public:
    explicit PainterScope(const CDC& dc);
    ~PainterScope();
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

    explicit operator bool() const { return m_painter != nullptr; }
    QPainter* operator->() const { return m_painter; }
    QPainter& operator*() const { return *m_painter; }

private:
    std::optional<QPainter> m_own;
    QPainter* m_painter = nullptr;
};

}  // namespace Ux
