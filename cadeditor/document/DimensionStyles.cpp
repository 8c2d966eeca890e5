#include "cadeditor/document/DimensionStyles.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "cadeditor/document/Document.h"
#include "cadeditor/formats/TextCodec.h"

namespace cad {

namespace {

uint64_t handleOf(std::string_view text) {
    uint64_t h = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), h, 16);
    return ec == std::errc() && end == text.data() + text.size() ? h : 0;
}

bool isAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Style names compare ignoring case, as the tables do; the file's bytes are in its code page.
bool sameName(const FileRecords& records, std::string_view bytes, const QString& name) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
                   .compare(name, Qt::CaseInsensitive) == 0;
    // One converter for a code page, kept: leaders ask for their style every time they draw.
    thread_local std::unique_ptr<TextCodec> codec;
    thread_local std::pair<std::string, bool> page;
    if (!codec || page != std::pair{records.codePage, records.utf8}) {
        codec = std::make_unique<TextCodec>(QString::fromStdString(records.codePage), records.utf8);
        page = {records.codePage, records.utf8};
    }
    return codec->decode(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

double groupReal(const RawGroup& g) {
    switch (g.kind) {
        case RawGroup::Real:
            return g.real;
        case RawGroup::Integer:
            return static_cast<double>(g.integer);
        case RawGroup::Text:
            return 0.0;
    }
    return 0.0;
}

// The defaults of a drawing without the style: its header's values, or those of its
// measurement system.
DimensionStyle headerStyle(const FileRecords* records) {
    DimensionStyle style;
    bool metric = false;
    if (records)
        if (const HeaderVariable* v = records->headerVariable("$MEASUREMENT"))
            metric = !v->groups.empty() && v->groups[0].kind == RawGroup::Integer &&
                     v->groups[0].integer == 1;
    style.arrowSize = metric ? 2.5 : 0.18;
    style.textHeight = metric ? 2.5 : 0.18;
    style.textGap = metric ? 0.625 : 0.09;
    style.textAbove = metric ? 1 : 0;
    if (!records)
        return style;
    const std::pair<const char*, int> variables[] = {
        {"$DIMSCALE", 40}, {"$DIMASZ", 41}, {"$DIMTXT", 140}, {"$DIMGAP", 147}, {"$DIMTAD", 77}};
    for (const auto& [name, code] : variables)
        if (const HeaderVariable* v = records->headerVariable(name))
            if (!v->groups.empty() && v->groups[0].kind != RawGroup::Text)
                applyDimensionGroup(style, code, groupReal(v->groups[0]), 0);
    return style;
}

// The groups of an ACAD "DSTYLE" override list: 1070 code, then its value.
void applyOverrides(DimensionStyle& style, const RawGroups& groups) {
    bool inAcad = false, inList = false, sawName = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        if (g.code == 1001) {
            inAcad = groups.text(g) == "ACAD";
            inList = sawName = false;
            continue;
        }
        if (!inAcad)
            continue;
        if (g.code == 1000 && !inList) {
            sawName = groups.text(g) == "DSTYLE";
            continue;
        }
        if (g.code == 1002) {
            inList = sawName && groups.text(g) == "{";
            if (!inList)
                sawName = false;
            continue;
        }
        if (!inList || g.code != 1070 || g.kind != RawGroup::Integer || i + 1 >= groups.size())
            continue;
        const RawGroup& value = groups[++i];
        const uint64_t handle = value.kind == RawGroup::Text ? handleOf(groups.text(value)) : 0;
        applyDimensionGroup(style, static_cast<int>(g.integer), groupReal(value), handle);
    }
}

}  // namespace

void applyDimensionGroup(DimensionStyle& style, int code, double real, uint64_t handle) {
    const bool usable = std::isfinite(real) && std::abs(real) < 1e100;
    switch (code) {
        case 40:
            if (usable)
                style.scale = real > 0 ? real : 1.0;
            break;
        case 41:
            if (usable && real >= 0)
                style.arrowSize = real;
            break;
        case 140:
            if (usable && real > 0)
                style.textHeight = real;
            break;
        case 147:
            if (usable)
                style.textGap = std::abs(real);
            break;
        case 77:
            if (usable)
                style.textAbove = static_cast<int>(real);
            break;
        case 341:
            style.leaderArrow = handle;
            break;
        default:
            break;
    }
}

DimensionStyle dimensionStyleNamed(const Document& document, const QString& name,
                                   const RawGroups* overrides) {
    const FileRecords* records = document.records();
    DimensionStyle style = headerStyle(records);
    if (records) {
        for (const RawTable& table : records->tables) {
            if (table.name != "DIMSTYLE")
                continue;
            for (const RawRecord& entry : table.entries) {
                const RawGroups& groups = entry.groups;
                const RawGroup* own = groups.find(2);
                if (!own || !sameName(*records, groups.text(*own), name))
                    continue;
                for (size_t i = 1; i < groups.size(); ++i) {
                    const RawGroup& g = groups[i];
                    const uint64_t handle = g.kind == RawGroup::Text ? handleOf(groups.text(g)) : 0;
                    applyDimensionGroup(style, g.code, groupReal(g), handle);
                }
                break;
            }
        }
    }
    if (overrides)
        applyOverrides(style, *overrides);
    return style;
}

}  // namespace cad
