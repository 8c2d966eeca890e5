#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "cadeditor/document/Entities.h"
#include "cadeditor/document/ExternalFiles.h"
#include "cadeditor/document/FileRecords.h"
#include "cadeditor/document/Tables.h"

class QTransform;

namespace cad {

// The block an entity shows (inserts, dimensions, tables, multileaders' block content), or null.
int32_t* shownBlock(Entity& entity);
inline const int32_t* shownBlock(const Entity& entity) {
    return shownBlock(const_cast<Entity&>(entity));
}

// Block coordinates to the coordinates an insert (one cell of its array) places them at.
QTransform insertTransform(const InsertEntity& insert, const Block& block, int column, int row);

// A drawing: tables, blocks, the model space and the paper layouts. Model-space changes go
// through insertEntities/takeEntities (called by the undoable commands) so views and indexes
// can follow them through the signals.
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // Tables. Layer "0" and the line type "CONTINUOUS" always exist.
    const std::vector<Layer>& layers() const { return m_layers; }
    Layer& layer(int index) { return m_layers.at(index); }
    int layerIndex(const QString& name) const;  // -1 when missing
    // Whether the entity's layer is on and thawed (an unknown layer counts as "0").
    bool isShown(const Entity& entity) const {
        const int index = entity.layer >= 0 && entity.layer < static_cast<int>(m_layers.size())
                              ? entity.layer
                              : 0;
        return m_layers[index].visible();
    }
    int ensureLayer(const QString& name);
    void setLayerVisible(int index, bool on);
    // A layer's whole record (name, colour, state); the name must stay unique.
    void setLayer(int index, const Layer& layer);
    // Layers added by the member and taken back by undo, last first.
    int appendLayer(const Layer& layer);
    Layer takeLastLayer();
    // The layer new entities are drawn on ($CLAYER).
    int currentLayer() const { return m_currentLayer; }
    void setCurrentLayer(int index);

    const std::vector<Linetype>& linetypes() const { return m_linetypes; }
    int linetypeIndex(const QString& name) const;
    int addLinetype(Linetype linetype);
    Linetype takeLastLinetype();  // undoing an addition

    const std::vector<TextStyle>& textStyles() const { return m_textStyles; }
    int textStyleIndex(const QString& name) const;
    int addTextStyle(TextStyle style);
    TextStyle takeLastTextStyle();

    const std::vector<std::unique_ptr<Block>>& blocks() const { return m_blocks; }
    Block& block(int index) { return *m_blocks.at(index); }
    const Block& block(int index) const { return *m_blocks.at(index); }
    int blockIndex(const QString& name) const;
    int ensureBlock(const QString& name);  // an empty block when new
    // Blocks made by the tools (dimension pictures, tables, pasted blocks) and taken back by
    // undo, last first.
    int appendBlock(std::unique_ptr<Block> block);
    std::unique_ptr<Block> takeLastBlock();
    // Gives a block new entities and returns the old ones.
    EntityList swapBlockEntities(int index, EntityList entities);
    // "*D1", "*D2", ...: the first name with this prefix that no block has.
    QString unusedBlockName(const QString& prefix) const;

    const std::vector<Layout>& layouts() const { return m_layouts; }
    void setLayouts(std::vector<Layout> layouts) { m_layouts = std::move(layouts); }

    // Model space, in draw order (ascending id).
    const EntityList& modelSpace() const { return m_modelSpace; }
    Entity* findEntity(uint32_t id) const;
    uint32_t allocateId() { return m_nextId++; }
    void reserveIds(uint32_t below) { m_nextId = std::max(m_nextId, below); }

    void insertEntities(EntityList entities);
    EntityList takeEntities(const std::vector<uint32_t>& ids);
    // A paper layout's own entities taken out and put back (in draw order), by the undoable
    // commands: entitiesAboutToBeRemoved tells of them as of the model space's, and
    // layoutChanged that the layout's picture changed.
    EntityList takeLayoutEntities(int layout, const std::vector<uint32_t>& ids);
    void restoreLayoutEntities(int layout, EntityList entities);

    // Bounds of an entity as drawn, inserts through their blocks; updates entity.bounds.
    void updateBounds(Entity& entity) const;
    Box blockExtents(int index) const;
    // What is drawn of the model space and of a layout: nothing of layers switched off or
    // frozen, nor of a layout's own sheet.
    Box extents() const;
    Box layoutExtents(const Layout& layout) const;
    // An entity's bounds as far as it is drawn at the top of its space.
    Box drawnBounds(const Entity& entity) const;

    // What the file held beyond the document's own tables and entities (null for a drawing
    // made here).
    FileRecords* records() const { return m_records.get(); }
    FileRecords& ensureRecords();
    void setRecords(std::unique_ptr<FileRecords> records) { m_records = std::move(records); }

    // How deep blocks nest in inserts at most (1: blocks without inserts, 2: a block inserting
    // those, ...);
    // cyclic says whether a block shows itself through others.
    int blockNesting(bool* cyclic = nullptr) const;

    // Header values that the writer keeps.
    QString codePage =
        QStringLiteral("ANSI_949");  // new drawings: Korean names and texts as they are
    QString acadVersion = QStringLiteral("AC1015");
    int insUnits = 0;
    double linetypeScale = 1.0;
    // How lines show: header values read for drawing them, written back as the file had them.
    struct LineSettings {
        double newEntityScale = 1.0;          // $CELTSCALE: the line type scale of new entities
        bool paperScaling = true;             // $PSLTSCALE: viewports size patterns in paper units
        bool newPolylinesContinuous = false;  // $PLINEGEN: new polylines carry the pattern on
        bool showLineweights = false;         // $LWDISPLAY
        int defaultLineweight = 25;           // $LWDEFAULT, 1/100 mm
    };
    LineSettings lines;
    // What the file it was read from held that the drawing does not, and so a save of it
    // leaves out: told to the member before each save (DWG solids whose geometry was not read).
    QStringList lostOnSave;

    // Replaces this drawing's contents by another's (the view and tools keep this object).
    void takeContents(Document& other);

    // Set by the reader once a drawing is complete; cleared by every later change.
    bool modified() const { return m_modified; }
    void setModified(bool modified);

    // The file the drawing came from or was last saved to; images and reports are found beside
    // it. Kept by the editor, not by takeContents.
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    // Which pictures and referenced drawings it may read; kept by the editor, as the file name.
    ExternalFiles& externalFiles() const { return m_externalFiles; }

signals:
    void contentsReplaced();
    void entitiesAdded(const std::vector<Entity*>& entities);
    void entitiesAboutToBeRemoved(const std::vector<Entity*>& entities);
    void layoutEntitiesAdded(int layout, const std::vector<Entity*>& entities);
    void layoutChanged(int layout);
    void layersChanged();
    void modifiedChanged(bool modified);

private:
    void invalidateBlockExtents();
    Box computeBlockExtents(const Block& block) const;
    Box insertBlockBounds(const InsertEntity& insert) const;
    Box spaceExtents(const EntityList& entities) const;

    std::vector<Layer> m_layers;
    QHash<QString, int> m_layerIndex;  // upper-case names
    std::vector<Linetype> m_linetypes;
    QHash<QString, int> m_linetypeIndex;
    std::vector<TextStyle> m_textStyles;
    QHash<QString, int> m_textStyleIndex;
    std::vector<std::unique_ptr<Block>> m_blocks;
    QHash<QString, int> m_blockIndex;
    std::vector<Layout> m_layouts;
    EntityList m_modelSpace;
    std::unique_ptr<FileRecords> m_records;
    uint32_t m_nextId = 1;
    int m_currentLayer = 0;
    mutable Box m_extents;
    mutable bool m_extentsValid = false;
    mutable std::vector<bool> m_extentsLayers;  // which layers were shown when they were taken
    bool m_modified = false;
    QString m_fileName;
    mutable ExternalFiles m_externalFiles;
};

}  // namespace cad
