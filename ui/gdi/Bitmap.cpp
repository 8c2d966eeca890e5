/*
 * Keeps a picture either as a 32-bit image or as a function that makes one on first need. Reading
 * the handle or detaching runs that function, while asking for the size does not.
 */
#include "ui/gdi/Bitmap.h"

#include <utility>

namespace Ux {

namespace {

// The two accepted formats pass unchanged; others become premultiplied when they have alpha, plain
// RGB32 otherwise.
QImage In32Bits(QImage image) {
    switch (image.format()) {
        case QImage::Format_Invalid:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return image;
        default:
            return image.convertToFormat(image.hasAlphaChannel()
                                             ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_RGB32);
    }
}

}  // namespace

bool CBitmap::CreateBitmap(int width, int height) {
    // The old image goes even when the new size is refused.
    DeleteObject();
    if (width <= 0 || height <= 0)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(0xFF000000u);
    m_image = std::move(image);
    return true;
}

void CBitmap::Attach(QImage image) {
    m_make = nullptr;
    m_image = In32Bits(std::move(image));
}

void CBitmap::AttachDeferred(QSize size, std::function<QImage()> make) {
    m_image = QImage();
    m_make = std::move(make);
    m_deferredSize = size;
}

QImage CBitmap::Detach() {
    MakeDeferred();
    return std::exchange(m_image, QImage());
}

void CBitmap::DeleteObject() {
    m_image = QImage();
    m_make = nullptr;
}

const QImage* CBitmap::GetSafeHandle() const {
    MakeDeferred();
    return m_image.isNull() ? nullptr : &m_image;
}

QImage* CBitmap::GetSafeHandle() {
    MakeDeferred();
    return m_image.isNull() ? nullptr : &m_image;
}

// Must agree with what the function will make, as the answer comes from the image afterwards.
SIZE CBitmap::GetSize() const {
    if (m_make)
        return {m_deferredSize.width(), m_deferredSize.height()};
    return {m_image.width(), m_image.height()};
}

void CBitmap::MakeDeferred() const {
    // The function is taken out before it runs, so it runs once, even if it yields a null image.
    if (m_make)
        m_image = In32Bits(std::exchange(m_make, nullptr)());
}

}  // namespace Ux
