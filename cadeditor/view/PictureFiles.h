#pragma once

#include <QImage>
#include <QString>

namespace cad {

class Document;

// The picture an IMAGE entity of `document` shows, from the file at `path` (absolute), read as
// the drawing's external files allow (regular files only, inside its folder when confined);
// null when it cannot be read. Pictures are kept in a cache of 64 MiB, by path.
QImage drawingPicture(const Document& document, const QString& path);

// Forgets the cached pictures, so that the next frame reads their files again.
void clearPictureCache();

}  // namespace cad
