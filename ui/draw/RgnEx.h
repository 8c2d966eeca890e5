#pragma once

#include <QRegion>
#include <optional>

namespace Ux {

class CBitmap;

// A window shape cut from a bitmap: every pixel but magenta (red 255, blue 255, green up to
// 16). The object owns its region until a window takes it with Detach.
class CRgnEx {
public:
    CRgnEx() = default;
    virtual ~CRgnEx() = default;
    CRgnEx(const CRgnEx&) = delete;
    CRgnEx& operator=(const CRgnEx&) = delete;

    // Always true; the region is none when bitmap is none or holds no picture.
    bool CreateFromBitmap(const CBitmap* bitmap);

    // nullptr when there is no region.
    const QRegion* GetRegion() const { return m_region ? &*m_region : nullptr; }
    // Hands the region over; this object then has none.
    std::optional<QRegion> Detach() { return std::exchange(m_region, std::nullopt); }

private:
    std::optional<QRegion> m_region;
};

}  // namespace Ux
