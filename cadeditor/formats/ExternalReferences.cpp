/*
 * Fills the blocks that stand for external references with the drawings they name. For a block not
 * yet loaded, loadExternalReferences looks for the file, has the loader read it into a Document of
 * its own, and lets Import carry that document's tables, blocks and entities into the host.
 * Indices into the reference's tables are translated through vectors that Import fills first. A
 * reference that cannot be shown leaves a note, and the loop goes on with the next block.
 */
#include "cadeditor/formats/ExternalReferences.h"

#include <QDir>
#include <QFileInfo>

namespace cad {

namespace {

// The paths to look for a reference at: beside the drawing (by its relative path, then by its
// file name), then as stored. Paths saved on Windows separate with backslashes.
QStringList candidates(const QString& stored, const QString& drawingPath) {
    // Stored as "..\parts\door.dxf" for /work/plan.dxf, this gives /work/../parts/door.dxf and
    // /work/door.dxf. For a bare file name both are the same, and removeDuplicates leaves one.
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir folder = QFileInfo(drawingPath).absoluteDir();
    QStringList list;
    if (QFileInfo(path).isRelative())
        list << folder.filePath(path);
    list << folder.filePath(QFileInfo(path).fileName());
    if (!QFileInfo(path).isRelative())
        list << path;
    list.removeDuplicates();
    return list;
}

// A table entry of a referenced drawing as the host holds it: renamed, no record of the host's
// file, and marked as the reference's.
template <typename T>
T imported(const T& source, const QString& name) {
    T entry = source;
    entry.name = name;
    entry.handle = 0;
    entry.residue.reset();
    entry.fromXref = true;
    return entry;
}

// Moves a referenced drawing's tables and entities into the host, renamed "PREFIX|NAME".
class Import {
public:
    Import(Document& host, Document& drawing, const QString& prefix)
        : m_host(host), m_drawing(drawing), m_prefix(prefix) {}

    // Tables come first because remap looks indices up in m_layers, m_linetypes and m_blocks. The
    // blocks are also all registered before the entities of any are remapped, since an insert may
    // show a block later in the table. The drawing's blocks are emptied on the way, so run is good
    // for one call.
    EntityList run() {
        for (size_t i = 0; i < m_drawing.layers().size(); ++i)
            m_layers.push_back(layer(m_drawing.layers()[i]));
        for (const Linetype& t : m_drawing.linetypes())
            m_linetypes.push_back(linetype(t));
        for (const TextStyle& s : m_drawing.textStyles())
            style(s);
        for (size_t i = 0; i < m_drawing.blocks().size(); ++i)
            m_blocks.push_back(blockName(*m_drawing.blocks()[i]));
        for (size_t i = 0; i < m_drawing.blocks().size(); ++i) {
            // Layout blocks have no host block (-1): model space is copied below into the returned
            // list, and paper space stays behind.
            if (m_blocks[i] < 0)
                continue;
            EntityList entities = std::move(m_drawing.block(static_cast<int>(i)).entities);
            for (auto& e : entities)
                remap(*e);
            m_host.block(m_blocks[i]).entities = std::move(entities);
        }
        EntityList model;
        for (const auto& e : m_drawing.modelSpace()) {
            std::unique_ptr<Entity> copy = e->clone();
            remap(*copy);
            model.push_back(std::move(copy));
        }
        return model;
    }

private:
    bool keepsName(const QString& name) const {
        return name == QLatin1String("0") ||
               name.compare(QLatin1String("Defpoints"), Qt::CaseInsensitive) == 0;
    }

    // Returns the host's index. Layer "0" and Defpoints are shared with the host; others become,
    // say, "DOOR|WALL". A layer the host already has under that name is used with the host's
    // settings.
    int layer(const Layer& source) {
        if (keepsName(source.name))
            return m_host.ensureLayer(source.name);
        const QString name = m_prefix + source.name;
        int index = m_host.layerIndex(name);
        if (index < 0) {
            Layer l = imported(source, name);
            // The copied index refers to the reference's linetype table and would pick an
            // unrelated entry in the host's; the linetypes are not yet mapped at this point.
            l.linetype = -1;
            index = m_host.appendLayer(l);
        }
        return index;
    }

    int linetype(const Linetype& source) {
        const QString upper = source.name.toUpper();
        if (upper == QLatin1String("CONTINUOUS") || upper == QLatin1String("BYLAYER") ||
            upper == QLatin1String("BYBLOCK")) {
            const int index = m_host.linetypeIndex(source.name);
            return index >= 0 ? index : -1;
        }
        const QString name = m_prefix + source.name;
        int index = m_host.linetypeIndex(name);
        if (index < 0)
            index = m_host.addLinetype(imported(source, name));
        return index;
    }

    // No index is kept: text entities name their style, and remap puts the same prefix on that
    // name.
    void style(const TextStyle& source) {
        const QString name = m_prefix + source.name;
        if (m_host.textStyleIndex(name) < 0)
            m_host.addTextStyle(imported(source, name));
    }

    int blockName(const Block& source) {
        if (source.isModelSpace() || source.isPaperSpace())
            return -1;
        const QString name = m_prefix + source.name;
        const int index = m_host.ensureBlock(name);
        Block& b = m_host.block(index);
        b.base = source.base;
        b.flags = source.flags;
        // Makes loadExternalReferences pass over this block, even where the copied flags mark it
        // as a reference.
        b.fromXref = true;
        return index;
    }

    int mappedBlock(int block) const {
        return block >= 0 && block < static_cast<int>(m_blocks.size()) ? m_blocks[block] : -1;
    }

    void remap(Entity& e) {
        // A handle from the reference's file could equal one already used in the host.
        e.handle = 0;
        e.layer =
            e.layer >= 0 && e.layer < static_cast<int>(m_layers.size()) ? m_layers[e.layer] : 0;
        // Negative linetypes are not table indices and stay as they are; an index beyond the table
        // falls back to ByLayer.
        if (e.linetype >= 0)
            e.linetype = e.linetype < static_cast<int>(m_linetypes.size())
                             ? std::max(m_linetypes[e.linetype], Entity::kLinetypeByLayer)
                             : Entity::kLinetypeByLayer;
        if (int32_t* block = shownBlock(e))
            *block = mappedBlock(*block);
        // Attributes are texts held by the insert, outside the entity list, so they need a pass of
        // their own.
        if (auto* insert = entityCast<InsertEntity>(&e); insert && insert->attributes)
            for (CopyPtr<TextEntity>& a : insert->attributes->list)
                remap(*a);
        if (auto* text = entityCast<TextEntity>(&e))
            text->style = m_prefix + text->style;
        if (auto* text = entityCast<MTextEntity>(&e))
            text->style = m_prefix + text->style;
    }

    Document& m_host;
    Document& m_drawing;
    QString m_prefix;
    std::vector<int> m_layers, m_linetypes, m_blocks;
};

}  // namespace

void loadExternalReferences(Document& document, const QString& drawingPath,
                            const DrawingLoader& load, QStringList& notes) {
    // The count is read anew on each pass, as an import adds blocks to the table being walked; the
    // fromXref test skips those.
    for (size_t i = 0; i < document.blocks().size(); ++i) {
        Block& block = document.block(static_cast<int>(i));
        if (!block.isXref() || block.xrefLoaded || block.fromXref)
            continue;
        if (block.xrefPath.isEmpty()) {
            notes << QStringLiteral("외부 참조 '%1'에 도면 경로가 없어 그리지 않습니다")
                         .arg(block.name);
            continue;
        }
        std::unique_ptr<Document> drawing;
        QString failure;
        bool found = false;
        // The first candidate that exists decides: if loading it fails, the others are not tried.
        for (const QString& path : candidates(block.xrefPath, drawingPath)) {
            if (!QFileInfo(path).isFile())
                continue;
            found = true;
            drawing = load(path, &failure, &notes);
            break;
        }
        if (!found) {
            notes << QStringLiteral("외부 참조 '%1'의 도면 '%2'을(를) 찾을 수 없어 그리지 않습니다")
                         .arg(block.name, block.xrefPath);
            continue;
        }
        if (!drawing) {
            notes << QStringLiteral("외부 참조 '%1'을(를) 그리지 않습니다: %2")
                         .arg(block.name, failure);
            continue;
        }
        const QString prefix = block.name + QLatin1Char('|');
        EntityList model = Import(document, *drawing, prefix).run();
        // The block may have moved: the import added blocks.
        Block& target = document.block(static_cast<int>(i));
        target.entities = std::move(model);
        target.xrefLoaded = true;
    }
}

}  // namespace cad
