#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "cadeditor/document/Document.h"

namespace cad {

// Reads a drawing an external reference names; null with the reason. Notes of its own reading
// (its own references missing, ...) go with the notes.
using DrawingLoader = std::function<std::unique_ptr<Document>(const QString& path, QString* error,
                                                              QStringList* notes)>;

// Brings the drawings that a document's external-reference blocks name into those blocks, so
// they are drawn where the blocks are inserted: each found beside the drawing first, then as
// the reference stores it. Their layers, line types, styles and blocks come along named
// "BLOCK|NAME", as CAD programs show them, marked as not the drawing's own (a save writes the
// references, not what they showed). What cannot be found or read is a note naming the block.
void loadExternalReferences(Document& document, const QString& drawingPath,
                            const DrawingLoader& load, QStringList& notes);

}  // namespace cad
