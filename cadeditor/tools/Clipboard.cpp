#include "cadeditor/tools/Clipboard.h"

#include <functional>
#include <map>
#include <set>

#include <QMimeData>
#include <QUndoCommand>

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/document/EntityName.h"
#include "cadeditor/document/NewRecord.h"
#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "cadeditor/geometry/EntityTransform.h"
#include "cadeditor/tools/PointInput.h"

namespace cad {

namespace {

QString styleOf(const Entity& e) {
    if (const auto* t = entityCast<TextEntity>(&e))
        return t->style;
    if (const auto* t = entityCast<MTextEntity>(&e))
        return t->style;
    return {};
}

QString point(Point2 p) {
    return QStringLiteral("(%1,%2)").arg(formatNumber(p.x), formatNumber(p.y));
}

// The blocks the entities insert, and the blocks those insert, as indices.
std::set<int> blocksUsed(const Document& document, const EntityList& entities) {
    std::set<int> used;
    std::function<void(const EntityList&)> visit = [&](const EntityList& list) {
        for (const auto& e : list) {
            const int32_t* block = shownBlock(*e);
            if (!block || *block < 0 || *block >= static_cast<int>(document.blocks().size()) ||
                !used.insert(*block).second)
                continue;
            visit(document.block(*block).entities);
        }
    };
    visit(entities);
    return used;
}

}  // namespace

std::unique_ptr<Document> drawingFragment(const Document& document,
                                          const std::vector<uint32_t>& ids) {
    auto fragment = std::make_unique<Document>();
    fragment->codePage = document.codePage;
    std::map<int, int> blockMap;
    auto linetypeFor = [&](int32_t index) -> int32_t {
        if (index < 0 || index >= static_cast<int>(document.linetypes().size()))
            return index;
        const Linetype& lt = document.linetypes()[index];
        const int existing = fragment->linetypeIndex(lt.name);
        return existing >= 0 ? existing : fragment->addLinetype(lt);
    };
    auto layerFor = [&](int32_t index) {
        if (index < 0 || index >= static_cast<int>(document.layers().size()))
            index = 0;
        Layer layer = document.layers()[index];
        const int copied = fragment->ensureLayer(layer.name);
        layer.linetype = linetypeFor(layer.linetype);
        fragment->layer(copied) = layer;
        return copied;
    };
    std::function<std::unique_ptr<Entity>(const Entity&)> copy;
    auto blockFor = [&](int index) -> int {
        if (index < 0 || index >= static_cast<int>(document.blocks().size()))
            return -1;
        auto known = blockMap.find(index);
        if (known != blockMap.end())
            return known->second;
        const Block& source = document.block(index);
        const int made = fragment->ensureBlock(source.name);
        blockMap[index] = made;  // before its entities, which may insert it again
        Block& target = fragment->block(made);
        target.base = source.base;
        target.flags = source.flags;
        target.xrefPath = source.xrefPath;
        for (const auto& e : source.entities)
            fragment->block(made).entities.push_back(copy(*e));
        return made;
    };
    copy = [&](const Entity& e) {
        std::unique_ptr<Entity> c = e.clone();
        makeNewRecord(*c);
        c->layer = layerFor(e.layer);
        c->linetype = linetypeFor(e.linetype);
        if (int32_t* block = shownBlock(*c))
            *block = blockFor(*block);
        const QString style = styleOf(e);
        const int styleIndex = style.isEmpty() ? -1 : document.textStyleIndex(style);
        if (styleIndex >= 0 && fragment->textStyleIndex(style) < 0)
            fragment->addTextStyle(document.textStyles()[styleIndex]);
        return c;
    };
    EntityList entities;
    for (uint32_t id : ids)
        if (const Entity* e = document.findEntity(id))
            entities.push_back(copy(*e));
    for (const auto& block : fragment->blocks())
        for (const auto& e : block->entities)
            fragment->updateBounds(*e);
    fragment->insertEntities(std::move(entities));
    return fragment;
}

QString entityListing(const Document& fragment) {
    QStringList lines;
    for (const auto& e : fragment.modelSpace()) {
        QString line = QStringLiteral("%1\t%2").arg(
            entityName(*e),
            fragment.layers()[std::clamp<int>(e->layer, 0, fragment.layers().size() - 1)].name);
        QStringList detail;
        if (const auto* l = entityCast<LineEntity>(e.get()))
            detail << point(l->start) << point(l->end);
        else if (const auto* c = entityCast<CircleEntity>(e.get()))
            detail << point(c->center) << QStringLiteral("R=%1").arg(formatNumber(c->radius));
        else if (const auto* a = entityCast<ArcEntity>(e.get()))
            detail << point(a->center) << QStringLiteral("R=%1").arg(formatNumber(a->radius))
                   << QStringLiteral("%1°-%2°").arg(formatNumber(a->startAngle),
                                                    formatNumber(a->endAngle));
        else if (const auto* p = entityCast<PolylineEntity>(e.get())) {
            for (const PolylineVertex& v : p->vertices)
                detail << point(v.p);
            if (p->closed)
                detail << QStringLiteral("닫힘");
        } else if (const auto* t = entityCast<TextEntity>(e.get()))
            detail << point(t->position) << t->text;
        else if (const auto* t = entityCast<MTextEntity>(e.get()))
            detail << point(t->position) << t->text;
        else if (const auto* p = entityCast<PointEntity>(e.get()))
            detail << point(p->position);
        else if (const auto* i = entityCast<InsertEntity>(e.get()))
            detail << fragment.blocks()[i->block]->name << point(i->position);
        if (!detail.isEmpty())
            line += QLatin1Char('\t') + detail.join(QLatin1Char(' '));
        lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::unique_ptr<QMimeData> fragmentMimeData(const Document& fragment, QString* error) {
    const std::string bytes = DxfWriter::toBytes(fragment, error);
    if (bytes.empty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kDxfMimeType), QByteArray::fromStdString(bytes));
    data->setText(entityListing(fragment));
    return data;
}

ClipboardContent readClipboard(const QMimeData* data) {
    ClipboardContent content;
    if (!data)
        return content;
    const QString clipboardName = QStringLiteral("클립보드");
    QString ignored;
    if (data->hasFormat(QString::fromLatin1(kDxfMimeType))) {
        content.fragment = DxfReader::readBytes(
            data->data(QString::fromLatin1(kDxfMimeType)).toStdString(), clipboardName, &ignored);
        if (content.fragment)
            return content;
    }
    if (!data->hasText())
        return content;
    content.text = data->text();
    const QString trimmed = content.text.trimmed();
    if (trimmed.startsWith(QLatin1Char('0')) && trimmed.contains(QLatin1String("SECTION")) &&
        trimmed.endsWith(QLatin1String("EOF")))
        content.fragment =
            DxfReader::readBytes(content.text.toStdString(), clipboardName, &ignored);
    return content;
}

QUndoCommand* pasteCommand(Document& document, const Document& fragment, const Affine& m) {
    auto* step = new QUndoCommand(QStringLiteral("붙여넣기"));
    // Line types and text styles the drawing lacks.
    std::vector<int> linetypeMap(fragment.linetypes().size(), -1);
    std::vector<Linetype> newLinetypes;
    for (size_t i = 0; i < fragment.linetypes().size(); ++i) {
        const Linetype& lt = fragment.linetypes()[i];
        int index = document.linetypeIndex(lt.name);
        if (index < 0) {
            index = static_cast<int>(document.linetypes().size() + newLinetypes.size());
            newLinetypes.push_back(lt);
        }
        linetypeMap[i] = index;
    }
    std::vector<TextStyle> newStyles;
    for (const TextStyle& style : fragment.textStyles())
        if (document.textStyleIndex(style.name) < 0)
            newStyles.push_back(style);
    if (!newLinetypes.empty() || !newStyles.empty())
        new AddStylesCommand(document, newLinetypes, newStyles, step);
    auto linetypeFor = [&](int32_t index) {
        return index >= 0 && index < static_cast<int>(linetypeMap.size()) ? linetypeMap[index]
                                                                          : index;
    };
    // Layers by name.
    std::vector<int> layerMap(fragment.layers().size(), 0);
    int nextLayer = static_cast<int>(document.layers().size());
    for (size_t i = 0; i < fragment.layers().size(); ++i) {
        Layer layer = fragment.layers()[i];
        const int index = document.layerIndex(layer.name);
        if (index >= 0) {
            layerMap[i] = index;
            continue;
        }
        layer.linetype = linetypeFor(layer.linetype);
        new AddLayerCommand(document, layer, step);
        layerMap[i] = nextLayer++;
    }

    DrawingEdit edit(document);
    const std::set<int> used = blocksUsed(fragment, fragment.modelSpace());
    std::set<int> pictures;  // dimension blocks: they move with their dimensions
    for (const auto& e : fragment.modelSpace())
        if (const auto* d = entityCast<DimensionEntity>(e.get()))
            pictures.insert(d->block);
    // Every used block gets its index first, so blocks inserting blocks can be remapped.
    std::map<int, int> blockMap;
    std::vector<int> made;  // fragment blocks that become new blocks here, in order
    int nextBlock = static_cast<int>(document.blocks().size());
    for (int b : used) {
        const Block& block = fragment.block(b);
        const bool anonymous = block.name.startsWith(QLatin1Char('*'));
        const int existing = anonymous ? -1 : document.blockIndex(block.name);
        if (existing >= 0) {
            blockMap[b] = existing;
            continue;
        }
        blockMap[b] = nextBlock++;
        made.push_back(b);
    }
    auto remap = [&](const Entity& e) {
        std::unique_ptr<Entity> c = e.clone();
        makeNewRecord(*c);
        c->bounds = CompactBox();
        c->layer =
            e.layer >= 0 && e.layer < static_cast<int>(layerMap.size()) ? layerMap[e.layer] : 0;
        c->linetype = linetypeFor(e.linetype);
        if (int32_t* block = shownBlock(*c)) {
            auto it = blockMap.find(*block);
            *block = it != blockMap.end() ? it->second : -1;
        }
        return c;
    };
    for (int b : made) {
        const Block& source = fragment.block(b);
        auto block = std::make_unique<Block>();
        block->name = source.name.startsWith(QLatin1Char('*'))
                          ? edit.unusedBlockName(source.name.left(2))
                          : source.name;
        block->base = source.base;
        block->flags = source.flags;
        block->xrefPath = source.xrefPath;
        for (const auto& e : source.entities) {
            std::unique_ptr<Entity> c = remap(*e);
            if (pictures.count(b))
                c = transformEntity(*c, m);
            if (c)
                block->entities.push_back(std::move(c));
        }
        edit.addBlock(std::move(block));
    }
    for (const auto& e : fragment.modelSpace())
        if (std::unique_ptr<Entity> placed = transformEntity(*remap(*e), m))
            edit.add(std::move(placed));
    edit.take(QStringLiteral("붙여넣기"), step);
    return step;
}

}  // namespace cad
