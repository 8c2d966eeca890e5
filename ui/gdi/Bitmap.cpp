#include "ui/gdi/Bitmap.h"

#include <utility>

namespace Ux {

bool CBitmap::CreateBitmap(int width, int height) {
    m_image = QImage();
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
    switch (image.format()) {
        case QImage::Format_Invalid:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            m_image = std::move(image);
            break;
        default:
            m_image =
                image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    }
}

QImage CBitmap::Detach() {
    return std::exchange(m_image, QImage());
}

}  // namespace Ux
