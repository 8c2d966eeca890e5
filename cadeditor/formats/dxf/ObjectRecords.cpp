#include "cadeditor/formats/dxf/ObjectRecords.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace cad::dxf {

namespace {

uint64_t hex(std::string_view text) {
    uint64_t h = 0;
    std::from_chars(text.data(), text.data() + text.size(), h, 16);
    return h;
}

void readPlotSettings(Layout& layout, const RawGroups& groups, const RawGroup& g, ReadContext& c) {
    switch (g.code) {
        case 4:
            layout.paperName = c.decode(groups.text(g));
            break;
        case 40:
            layout.marginLeft = g.real;
            break;
        case 41:
            layout.marginBottom = g.real;
            break;
        case 42:
            layout.marginRight = g.real;
            break;
        case 43:
            layout.marginTop = g.real;
            break;
        case 44:
            layout.paperWidth = g.real;
            break;
        case 45:
            layout.paperHeight = g.real;
            break;
        case 46:
            layout.plotOrigin.x = g.real;
            break;
        case 47:
            layout.plotOrigin.y = g.real;
            break;
        case 48:
            layout.windowMin.x = g.real;
            break;
        case 49:
            layout.windowMin.y = g.real;
            break;
        case 140:
            layout.windowMax.x = g.real;
            break;
        case 141:
            layout.windowMax.y = g.real;
            break;
        case 142:
            layout.scaleNumerator = g.real;
            break;
        case 143:
            layout.scaleDenominator = g.real;
            break;
        case 70:
            layout.plotFlags = static_cast<int>(g.integer);
            break;
        case 72:
            layout.paperUnits = static_cast<int>(g.integer);
            break;
        case 73:
            layout.rotation = static_cast<int>(g.integer);
            break;
        case 74:
            layout.plotType = static_cast<int>(g.integer);
            break;
        case 75:
            layout.standardScaleType = static_cast<int>(g.integer);
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<Layout> readLayouts(ReadContext& c) {
    Document& doc = c.doc;
    std::vector<Layout> layouts;
    for (const RawRecord& record : c.records.objects) {
        if (record.type() != "LAYOUT")
            continue;
        const RawGroups& groups = record.groups;
        Layout layout;
        layout.handle = record.handle;
        enum { Head, PlotSettings, LayoutPart } part = Head;
        uint64_t blockRecord = 0;
        bool braces = false;
        for (size_t i = 1; i < groups.size(); ++i) {
            const RawGroup& g = groups[i];
            if (g.code == 102) {
                braces = groups.text(g).starts_with("{");
                continue;
            }
            if (braces)
                continue;
            if (g.code == 100) {
                part = groups.text(g) == "AcDbLayout" ? LayoutPart : PlotSettings;
                continue;
            }
            if (part == PlotSettings) {
                readPlotSettings(layout, groups, g, c);
            } else if (part == LayoutPart) {
                switch (g.code) {
                    case 1:
                        layout.name = c.decode(groups.text(g));
                        break;
                    case 71:
                        layout.tabOrder = static_cast<int>(g.integer);
                        break;
                    case 10:
                        layout.limitsMin.x = g.real;
                        break;
                    case 20:
                        layout.limitsMin.y = g.real;
                        break;
                    case 11:
                        layout.limitsMax.x = g.real;
                        break;
                    case 21:
                        layout.limitsMax.y = g.real;
                        break;
                    case 330:
                        blockRecord = hex(groups.text(g));
                        break;
                    default:
                        break;
                }
            }
        }
        if (layout.name.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0)
            continue;
        auto block = c.blocksByRecord.find(blockRecord);
        if (block == c.blocksByRecord.end())
            continue;
        layout.block = block->second;
        layouts.push_back(std::move(layout));
    }
    // Drawings without layout objects (R12): one layout per paper block.
    if (layouts.empty()) {
        int number = 1;
        for (size_t i = 0; i < doc.blocks().size(); ++i)
            if (doc.blocks()[i]->isPaperSpace()) {
                Layout layout;
                layout.name = QStringLiteral("Layout%1").arg(number);
                layout.block = static_cast<int>(i);
                layout.tabOrder = number++;
                layouts.push_back(std::move(layout));
            }
    }
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const Layout& a, const Layout& b) { return a.tabOrder < b.tabOrder; });
    return layouts;
}

void linkImages(ReadContext& c, const EntityList& model) {
    std::unordered_map<uint64_t, QString> files;
    for (const RawRecord& record : c.records.objects) {
        if (record.type() != "IMAGEDEF")
            continue;
        if (const RawGroup* file = record.groups.find(1))
            files[record.handle] = c.decode(record.groups.text(*file));
    }
    if (files.empty())
        return;
    auto link = [&](const EntityList& entities) {
        for (const auto& e : entities)
            if (auto* image = entityCast<ImageEntity>(e.get())) {
                auto it = files.find(image->definition);
                if (it != files.end())
                    image->path = it->second;
            }
    };
    link(model);
    for (const auto& block : c.doc.blocks())
        link(block->entities);
}

}  // namespace cad::dxf
