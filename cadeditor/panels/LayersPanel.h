#pragma once

#include <QTreeWidget>

class QUndoStack;

namespace cad {

class Document;

// The drawing's layers: on/off (an undoable change), colour, name, frozen and locked.
class LayersPanel : public QTreeWidget {
    Q_OBJECT
public:
    LayersPanel(Document& document, QUndoStack& undoStack, QWidget* parent = nullptr);
    void refresh();

private:
    Document& m_document;
    QUndoStack& m_undoStack;
    bool m_filling = false;
};

}  // namespace cad
