#pragma once

// Every change of a drawing is one of these undoable commands, pushed on the editor's
// QUndoStack; the interactive tools add their own kinds beside them.

#include <QUndoCommand>

#include "cadeditor/document/Document.h"

namespace cad {

class AddEntitiesCommand : public QUndoCommand {
public:
    AddEntitiesCommand(Document& document, EntityList entities, const QString& text);
    void redo() override;
    void undo() override;
    const std::vector<uint32_t>& ids() const { return m_ids; }

private:
    Document& m_document;
    EntityList m_entities;  // held while undone
    std::vector<uint32_t> m_ids;
};

class DeleteEntitiesCommand : public QUndoCommand {
public:
    DeleteEntitiesCommand(Document& document, std::vector<uint32_t> ids, const QString& text);
    void redo() override;
    void undo() override;
    const std::vector<uint32_t>& ids() const { return m_ids; }

private:
    Document& m_document;
    EntityList m_entities;  // held while done
    std::vector<uint32_t> m_ids;
};

}  // namespace cad

namespace cad {

class LayerVisibilityCommand : public QUndoCommand {
public:
    LayerVisibilityCommand(Document& document, int layer, bool on);
    void redo() override;
    void undo() override;

private:
    Document& m_document;
    int m_layer;
    bool m_on;
    bool m_was;
};

}  // namespace cad
