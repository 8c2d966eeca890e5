#pragma once

#include <QImage>

#include "ui/gdi/WinTypes.h"

namespace Ux {

// A bitmap: at most one 32-bit picture, or none. Memory contexts draw into the picture of
// the bitmap selected into them.
class CBitmap {
public:
    CBitmap() = default;
    virtual ~CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // A black picture of that size; false, holding none, for an empty size.
    bool CreateBitmap(int width, int height);
    // Holds image (converted to 32 bits when it has another format); a null image is none.
    void Attach(QImage image);
    QImage Detach();
    void DeleteObject() { m_image = QImage(); }

    bool HasBitmap() const { return !m_image.isNull(); }
    // The picture, or nullptr when there is none.
    const QImage* GetSafeHandle() const { return HasBitmap() ? &m_image : nullptr; }
    QImage* GetSafeHandle() { return HasBitmap() ? &m_image : nullptr; }
    // 0 by 0 without a picture.
    SIZE GetSize() const { return {m_image.width(), m_image.height()}; }

private:
    QImage m_image;
};

}  // namespace Ux
