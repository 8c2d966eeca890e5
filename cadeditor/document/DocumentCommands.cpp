/*
 * Carries out and reverses changes to a Document through QUndoCommand objects. Pushing a command
 * on a QUndoStack calls redo() at once, so the constructors prepare what both directions need:
 * ids, indexes and old values read before the change. Entities and blocks are moved, not copied:
 * they belong either to the document or to the command, and redo() and undo() pass them across.
 * Layer and style records are copied instead. Taking back the last layer, style or block relies on
 * stack order, with later steps undone first.
 */
#include "cadeditor/document/DocumentCommands.h"

#include <algorithm>

namespace cad {

AddEntitiesCommand::AddEntitiesCommand(Document& document, EntityList entities, const QString& text)
    : QUndoCommand(text), m_document(document), m_entities(std::move(entities)) {
    for (auto& e : m_entities) {
        // Ids are given out here and not in redo(), so an entity comes back under the same id
        // after undo and redo, and later commands holding that id still find it. A nonzero id is
        // kept.
        if (e->id == 0)
            e->id = m_document.allocateId();
        m_ids.push_back(e->id);
    }
}

void AddEntitiesCommand::redo() {
    m_document.insertEntities(std::move(m_entities));
}

void AddEntitiesCommand::undo() {
    m_entities = m_document.takeEntities(m_ids);
}

DeleteEntitiesCommand::DeleteEntitiesCommand(Document& document, std::vector<uint32_t> ids,
                                             const QString& text, int space)
    : QUndoCommand(text), m_document(document), m_ids(std::move(ids)), m_space(space) {}

void DeleteEntitiesCommand::redo() {
    // A space of 0 or more is a layout index, a negative one the model space; undo() makes the
    // same test so the entities return where they came from.
    m_entities = m_space >= 0 ? m_document.takeLayoutEntities(m_space, m_ids)
                              : m_document.takeEntities(m_ids);
}

void DeleteEntitiesCommand::undo() {
    if (m_space >= 0)
        m_document.restoreLayoutEntities(m_space, std::move(m_entities));
    else
        m_document.insertEntities(std::move(m_entities));
}

}  // namespace cad

namespace cad {

LayerVisibilityCommand::LayerVisibilityCommand(Document& document, int layer, bool on)
    : QUndoCommand(
          QStringLiteral("레이어 %1 %2").arg(document.layer(layer).name, on ? "켜기" : "끄기")),
      m_document(document),
      m_layer(layer),
      m_on(on),
      m_was(document.layer(layer).on) {}

// undo() restores the state read at construction and does not invert m_on: switching on a layer
// that was already on leaves it on after undo.
void LayerVisibilityCommand::redo() {
    m_document.setLayerVisible(m_layer, m_on);
}
void LayerVisibilityCommand::undo() {
    m_document.setLayerVisible(m_layer, m_was);
}

}  // namespace cad

namespace cad {

// The step a DrawingEdit gathered. Redo: blocks, then entities; undo the other way round.
class EditCommand : public QUndoCommand {
public:
    EditCommand(DrawingEdit& edit, const QString& text, QUndoCommand* parent)
        : QUndoCommand(text, parent),
          m_document(edit.m_document),
          m_blocks(std::move(edit.m_blocks)),
          m_blockContents(std::move(edit.m_blockContents)),
          m_put(std::move(edit.m_put)) {
        m_take = edit.m_removed;
        // An edit that removes 5, replaces 7 and adds 12 gives m_take {5, 7} and m_putIds {7, 12}.
        // The lookup sees the document as it is now, so the step must be pushed before other
        // changes to these entities.
        for (const auto& e : m_put) {
            m_putIds.push_back(e->id);
            if (m_document.findEntity(e->id))
                m_take.push_back(e->id);  // replaced
        }
    }

    void redo() override {
        // Blocks go in first, because the indexes addBlock() gave out become valid only now, and
        // the contents and entities below may use them.
        for (auto& block : m_blocks)
            m_document.appendBlock(std::move(block));
        for (auto& [index, entities] : m_blockContents)
            entities = m_document.swapBlockEntities(index, std::move(entities));
        // The old versions leave before the new ones arrive, since both carry the same id.
        m_taken = m_document.takeEntities(m_take);
        resetBounds(m_put);
        m_document.insertEntities(std::move(m_put));
    }

    void undo() override {
        m_put = m_document.takeEntities(m_putIds);
        // Each swap leaves the replaced contents in its entry. If a block holding A was given B
        // and then C, the entries now hold A and B; going backwards restores B, then A.
        for (auto it = m_blockContents.rbegin(); it != m_blockContents.rend(); ++it)
            it->second = m_document.swapBlockEntities(it->first, std::move(it->second));
        resetBounds(m_taken);
        m_document.insertEntities(std::move(m_taken));
        // Backwards, because takeLastBlock() returns the last block first; each one lands in its
        // own slot, ready for the next redo().
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
            *it = m_document.takeLastBlock();
    }

private:
    // Bounds of dimensions and inserts follow their blocks, which the step may have changed.
    static void resetBounds(EntityList& entities) {
        for (auto& e : entities)
            e->bounds = CompactBox();
    }

    Document& m_document;
    std::vector<std::unique_ptr<Block>> m_blocks;             // held while undone
    std::vector<std::pair<int, EntityList>> m_blockContents;  // the other contents
    EntityList m_put;                                         // held while undone
    EntityList m_taken;                                       // held while done
    std::vector<uint32_t> m_take;
    std::vector<uint32_t> m_putIds;
};

uint32_t DrawingEdit::add(std::unique_ptr<Entity> entity) {
    // The id is allocated at once, before the step runs, so the caller can already refer to the
    // new entity.
    entity->id = m_document.allocateId();
    m_added.push_back(entity->id);
    m_put.push_back(std::move(entity));
    return m_put.back()->id;
}

void DrawingEdit::replace(std::unique_ptr<Entity> entity) {
    m_put.push_back(std::move(entity));
}

void DrawingEdit::remove(uint32_t id) {
    m_removed.push_back(id);
}

int DrawingEdit::addBlock(std::unique_ptr<Block> block) {
    m_blocks.push_back(std::move(block));
    // With 10 blocks in the document, the first pending block gets index 10 and the second 11.
    // This holds only while no other block is appended before the step is pushed.
    return static_cast<int>(m_document.blocks().size() + m_blocks.size()) - 1;
}

void DrawingEdit::setBlockEntities(int block, EntityList entities) {
    m_blockContents.emplace_back(block, std::move(entities));
}

QString DrawingEdit::unusedBlockName(const QString& prefix) const {
    QString name = m_document.unusedBlockName(prefix);
    // Starts at the number the document found free. If that is "*D4" and a pending block already
    // has it, "*D5" is tried next, against the document as well, since higher numbers may be taken
    // there.
    for (int n = name.mid(prefix.size()).toInt();; ++n) {
        name = prefix + QString::number(n);
        const bool pending = std::any_of(m_blocks.begin(), m_blocks.end(), [&](const auto& b) {
            return b->name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!pending && m_document.blockIndex(name) < 0)
            return name;
    }
}

bool DrawingEdit::isEmpty() const {
    // m_added needs no test: add() puts each new entity into m_put too.
    return m_blocks.empty() && m_blockContents.empty() && m_removed.empty() && m_put.empty();
}

QUndoCommand* DrawingEdit::take(const QString& text, QUndoCommand* parent) {
    if (isEmpty())
        return nullptr;
    auto* command = new EditCommand(*this, text, parent);
    // The constructor moved the blocks, contents and entities but copied m_removed; clearing all
    // the lists lets the edit gather another step. addedIds() is emptied as well, so read it
    // before calling take().
    m_blocks.clear();
    m_blockContents.clear();
    m_removed.clear();
    m_added.clear();
    m_put.clear();
    return command;
}

AddLayerCommand::AddLayerCommand(Document& document, const Layer& layer, QUndoCommand* parent)
    : QUndoCommand(QStringLiteral("레이어 %1 추가").arg(layer.name), parent),
      m_document(document),
      m_layer(layer) {}

void AddLayerCommand::redo() {
    m_document.appendLayer(m_layer);
}
void AddLayerCommand::undo() {
    // The returned record can be dropped, as m_layer keeps the copy that redo() appends again.
    m_document.takeLastLayer();
}

ChangeLayerCommand::ChangeLayerCommand(Document& document, int layer, const Layer& changed,
                                       const QString& text)
    : QUndoCommand(text),
      m_document(document),
      m_index(layer),
      m_new(changed),
      m_old(document.layer(layer)) {}

// The whole record is written in both directions, so undo also reverts fields the change did not
// touch to their values at construction.
void ChangeLayerCommand::redo() {
    m_document.setLayer(m_index, m_new);
}
void ChangeLayerCommand::undo() {
    m_document.setLayer(m_index, m_old);
}

AddStylesCommand::AddStylesCommand(Document& document, std::vector<Linetype> linetypes,
                                   std::vector<TextStyle> styles, QUndoCommand* parent)
    : QUndoCommand(parent),
      m_document(document),
      m_linetypes(std::move(linetypes)),
      m_styles(std::move(styles)) {}

void AddStylesCommand::redo() {
    for (const Linetype& l : m_linetypes)
        m_document.addLinetype(l);
    for (const TextStyle& s : m_styles)
        m_document.addTextStyle(s);
}

void AddStylesCommand::undo() {
    // Styles and line types are taken back by count from the end of their tables; the command's
    // own lists stay intact for redo().
    for (size_t i = 0; i < m_styles.size(); ++i)
        m_document.takeLastTextStyle();
    for (size_t i = 0; i < m_linetypes.size(); ++i)
        m_document.takeLastLinetype();
}

CurrentLayerCommand::CurrentLayerCommand(Document& document, int layer)
    : QUndoCommand(QStringLiteral("현재 레이어 %1").arg(document.layer(layer).name)),
      m_document(document),
      m_new(layer),
      m_old(document.currentLayer()) {}

void CurrentLayerCommand::redo() {
    m_document.setCurrentLayer(m_new);
}
void CurrentLayerCommand::undo() {
    m_document.setCurrentLayer(m_old);
}

}  // namespace cad
