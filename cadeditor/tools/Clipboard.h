#pragma once

// Copy and paste between drawings, windows and processes through the system clipboard: a
// DXF fragment under its own MIME type, and a plain listing of the entities beside it for
// programs that take text.

#include <memory>
#include <vector>

#include <QString>

#include "cadeditor/document/Document.h"
#include "cadeditor/geometry/Affine.h"

class QMimeData;
class QUndoCommand;

namespace cad {

inline constexpr char kDxfMimeType[] = "application/x-mrcad-dxf";

// A drawing of copies of the entities and what they need: layers, line types, text styles,
// blocks (and the blocks those insert).
std::unique_ptr<Document> drawingFragment(const Document& document,
                                          const std::vector<uint32_t>& ids);

// The fragment as the clipboard holds it; null with an error when it cannot be written.
std::unique_ptr<QMimeData> fragmentMimeData(const Document& fragment, QString* error);
// One line per entity: its kind, layer and defining points.
QString entityListing(const Document& fragment);

// What a paste finds: a fragment (from the DXF form, or from text that is a DXF), or else
// plain text.
struct ClipboardContent {
    std::unique_ptr<Document> fragment;
    QString text;
};
ClipboardContent readClipboard(const QMimeData* data);

// The fragment's entities under the map added to the drawing as one undoable step, with the
// layers, line types, text styles and blocks the drawing lacks. Blocks of the same name
// already in the drawing are used as they are; anonymous ones are copied under new names.
QUndoCommand* pasteCommand(Document& document, const Document& fragment, const Affine& m);

}  // namespace cad
