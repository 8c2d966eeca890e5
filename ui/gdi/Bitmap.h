#pragma once

#include <QImage>
#include <QSize>
#include <functional>

#include "ui/gdi/WinTypes.h"

namespace Ux {

// A bitmap: at most one 32-bit picture, or none. Memory contexts draw into the picture of
// the bitmap selected into them. A picture may be held as the recipe that makes it, made the
// first time its pixels are wanted.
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
    // Holds a picture of that size that make() returns when its pixels are first wanted; a
    // null result leaves no picture.
    void AttachDeferred(QSize size, std::function<QImage()> make);
    QImage Detach();
    void DeleteObject();

    bool HasBitmap() const { return m_make || !m_image.isNull(); }
    // The picture, or nullptr when there is none.
    const QImage* GetSafeHandle() const;
    QImage* GetSafeHandle();
    // 0 by 0 without a picture.
    SIZE GetSize() const;

protected:
    // The recipe of a picture not made yet, or an empty function.
    const std::function<QImage()>& DeferredPicture() const { return m_make; }

private:
    void MakeDeferred() const;

    mutable QImage m_image;
    mutable std::function<QImage()> m_make;
    QSize m_deferredSize;
};

}  // namespace Ux
