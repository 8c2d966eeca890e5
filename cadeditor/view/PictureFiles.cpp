#include "cadeditor/view/PictureFiles.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>

#include "cadeditor/document/Document.h"

namespace cad {

namespace {

constexpr qint64 kPictureFileLimit = qint64(512) << 20;

QCache<QString, QImage>& cache() {
    static QCache<QString, QImage> pictures(64 * 1024);  // kilobytes
    return pictures;
}

}  // namespace

QImage drawingPicture(const Document& document, const QString& path) {
    // Asked first, so that a confined drawing never shows what another one read.
    if (!document.externalFiles().mayRead(path))
        return {};
    if (QImage* cached = cache().object(path))
        return *cached;
    std::optional<QByteArray> bytes = document.externalFiles().read(path, kPictureFileLimit);
    if (!bytes)
        return {};
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    const int cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    cache().insert(path, new QImage(image), cost);
    return image;
}

void clearPictureCache() {
    cache().clear();
}

}  // namespace cad
