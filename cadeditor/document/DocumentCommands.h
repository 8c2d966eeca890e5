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

// Of the model space, or of a paper layout (space >= 0).
class DeleteEntitiesCommand : public QUndoCommand {
public:
    DeleteEntitiesCommand(Document& document, std::vector<uint32_t> ids, const QString& text,
                          int space = -1);
    void redo() override;
    void undo() override;
    const std::vector<uint32_t>& ids() const { return m_ids; }

private:
    Document& m_document;
    EntityList m_entities;  // held while done
    std::vector<uint32_t> m_ids;
    int m_space;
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

namespace cad {

// Several changes of the drawing gathered into one undoable step: entities added, removed
// or replaced by new versions under their ids, blocks added or given new contents. The
// tools collect their work here and push the step; pushing carries it out.
class DrawingEdit {
public:
    explicit DrawingEdit(Document& document) : m_document(document) {}

    uint32_t add(std::unique_ptr<Entity> entity);  // a new entity; returns its id
    void replace(std::unique_ptr<Entity> entity);  // the new version of an entity, same id
    void remove(uint32_t id);
    // A new block; returns the index it has once the step is carried out.
    int addBlock(std::unique_ptr<Block> block);
    void setBlockEntities(int block, EntityList entities);
    // A block name no block of the drawing or of this edit has yet.
    QString unusedBlockName(const QString& prefix) const;

    bool isEmpty() const;
    const std::vector<uint32_t>& addedIds() const { return m_added; }
    Document& document() { return m_document; }

    // The step (null when nothing changes); the edit is empty afterwards. With a parent the
    // step is one of its children.
    QUndoCommand* take(const QString& text, QUndoCommand* parent = nullptr);

private:
    friend class EditCommand;
    Document& m_document;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::pair<int, EntityList>> m_blockContents;
    std::vector<uint32_t> m_removed;
    std::vector<uint32_t> m_added;
    EntityList m_put;
};

class AddLayerCommand : public QUndoCommand {
public:
    AddLayerCommand(Document& document, const Layer& layer, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    Document& m_document;
    Layer m_layer;
};

// A layer's record changed: renamed, recoloured, switched on or off, frozen, locked.
class ChangeLayerCommand : public QUndoCommand {
public:
    ChangeLayerCommand(Document& document, int layer, const Layer& changed, const QString& text);
    void redo() override;
    void undo() override;

private:
    Document& m_document;
    int m_index;
    Layer m_new;
    Layer m_old;
};

// Line types and text styles that pasted entities bring along.
class AddStylesCommand : public QUndoCommand {
public:
    AddStylesCommand(Document& document, std::vector<Linetype> linetypes,
                     std::vector<TextStyle> styles, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    Document& m_document;
    std::vector<Linetype> m_linetypes;
    std::vector<TextStyle> m_styles;
};

class CurrentLayerCommand : public QUndoCommand {
public:
    CurrentLayerCommand(Document& document, int layer);
    void redo() override;
    void undo() override;

private:
    Document& m_document;
    int m_new;
    int m_old;
};

}  // namespace cad
