/*
 * Builds lists of groups whose texts lie in one shared buffer, so a text group can be read only
 * through the list that holds it.
 */
#include "cadeditor/document/RawGroups.h"

namespace cad {

// The reference returned here holds until the next group is added, which may move the vector's
// storage.
RawGroup& RawGroups::addText(int code, std::string_view text) {
    RawGroup& g = m_groups.emplace_back();
    g.code = static_cast<uint16_t>(code);
    g.kind = RawGroup::Text;
    // Taken before the append: with 10 bytes stored, a text of 4 gets offset 10 and length 4.
    g.text.offset = static_cast<uint32_t>(m_text.size());
    g.text.length = static_cast<uint32_t>(text.size());
    m_text.append(text);
    return g;
}

RawGroup& RawGroups::addReal(int code, double value) {
    RawGroup& g = m_groups.emplace_back();
    g.code = static_cast<uint16_t>(code);
    g.kind = RawGroup::Real;
    g.real = value;
    return g;
}

RawGroup& RawGroups::addInteger(int code, int64_t value) {
    RawGroup& g = m_groups.emplace_back();
    g.code = static_cast<uint16_t>(code);
    g.kind = RawGroup::Integer;
    g.integer = value;
    return g;
}

// The text's bytes are copied over, as an offset into the other list's buffer means nothing here.
void RawGroups::append(const RawGroups& other, const RawGroup& g) {
    RawGroup* added = nullptr;
    switch (g.kind) {
        case RawGroup::Text:
            added = &addText(g.code, other.text(g));
            break;
        case RawGroup::Real:
            added = &addReal(g.code, g.real);
            break;
        case RawGroup::Integer:
            added = &addInteger(g.code, g.integer);
            break;
    }
    added->subclass = g.subclass;
    added->anchorCode = g.anchorCode;
    added->anchorCount = g.anchorCount;
}

const RawGroup* RawGroups::find(int code) const {
    for (const RawGroup& g : m_groups)
        if (g.code == code)
            return &g;
    return nullptr;
}

}  // namespace cad
