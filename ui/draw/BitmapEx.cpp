#include "ui/draw/BitmapEx.h"

#include <QBuffer>
#include <QImageReader>
#include <optional>

#include "platform/files/RegularFile.h"

#include "ui/draw/CompatibleDC.h"

namespace Ux {

namespace {

// Keeps the colour values as stored, as a copy of the raw pixels would; a see-through pixel
// keeps its colour and becomes opaque.
QImage DecodeOpaque(QImageReader& reader) {
    QImage picture = reader.read();
    if (picture.isNull())
        return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

// By what the bytes hold, whatever the file's name says: a PNG saved as .bmp is a PNG.
QImage DecodeOpaque(QByteArray encoded) {
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(CBitmapEx::kMaxPictureMegabytes);
    return DecodeOpaque(reader);
}

}  // namespace

bool CBitmapEx::LoadFromFile(const QString& path) {
    DeleteObject();
    const std::optional<QByteArray> encoded = platform::readRegularFile(path, kMaxPictureFileSize);
    if (!encoded)
        return false;
    const QImage picture = DecodeOpaque(*encoded);
    if (picture.isNull())
        return false;
    // A skin's pictures are drawn only once their window shows, and the agent may sit in the
    // tray for days without showing one: the few bytes of the file are kept, not the pixels.
    AttachDeferred(picture.size(), [bytes = *encoded] { return DecodeOpaque(bytes); });
    return true;
}

bool CBitmapEx::CopyFrom(const CBitmapEx* source, const RECT& area) {
    if (!source || !source->HasBitmap() || area.IsRectEmpty())
        return false;
    if (const std::function<QImage()>& whole = source->DeferredPicture()) {
        // The piece of a picture not made yet is cut when it is wanted.
        AttachDeferred({area.Width(), area.Height()}, [whole, area] {
            CBitmapEx picture;
            picture.Attach(whole());
            CBitmapEx piece;
            piece.CopyFrom(&picture, area);
            return piece.Detach();
        });
        return true;
    }
    CBitmapEx piece;
    piece.CreateBitmap(area.Width(), area.Height());
    {
        CCompatibleDC from(nullptr, const_cast<CBitmapEx*>(source));
        CCompatibleDC to(nullptr, &piece);
        to.BitBlt(0, 0, area.Width(), area.Height(), &from, area.left, area.top, SRCCOPY);
    }
    Attach(piece.Detach());
    return true;
}

void CBitmapEx::Draw(CDC* dc, int x, int y, int width, int height, int sourceWidth,
                     int sourceHeight) const {
    if (!dc)
        return;
    if (sourceWidth == 0)
        sourceWidth = width;
    if (sourceHeight == 0)
        sourceHeight = height;
    CCompatibleDC memory(dc, const_cast<CBitmapEx*>(this));
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    if (sourceWidth == width && sourceHeight == height)
        dc->BitBlt(x, y, width, height, &memory, 0, 0, SRCCOPY);
    else
        dc->StretchBlt(x, y, width, height, &memory, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
}

void CBitmapEx::DrawTransparent(CDC* dc, int x, int y, int width, int height, int sourceX,
                                int sourceY, int sourceWidth, int sourceHeight,
                                COLORREF transparent) const {
    if (!dc)
        return;
    if (sourceWidth == 0)
        sourceWidth = width;
    if (sourceHeight == 0)
        sourceHeight = height;
    CCompatibleDC memory(dc, const_cast<CBitmapEx*>(this));
    dc->TransparentBlt(x, y, width, height, &memory, sourceX, sourceY, sourceWidth, sourceHeight,
                       transparent);
}

}  // namespace Ux
