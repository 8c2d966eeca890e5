#include "cadeditor/document/DocumentCommands.h"

namespace cad {

AddEntitiesCommand::AddEntitiesCommand(Document& document, EntityList entities, const QString& text)
    : QUndoCommand(text), m_document(document), m_entities(std::move(entities)) {
    for (auto& e : m_entities) {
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
                                             const QString& text)
    : QUndoCommand(text), m_document(document), m_ids(std::move(ids)) {}

void DeleteEntitiesCommand::redo() {
    m_entities = m_document.takeEntities(m_ids);
}

void DeleteEntitiesCommand::undo() {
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

void LayerVisibilityCommand::redo() {
    m_document.setLayerVisible(m_layer, m_on);
}
void LayerVisibilityCommand::undo() {
    m_document.setLayerVisible(m_layer, m_was);
}

}  // namespace cad
