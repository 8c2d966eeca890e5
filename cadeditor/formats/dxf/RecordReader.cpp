#include "cadeditor/formats/dxf/RecordReader.h"

#include <algorithm>

namespace cad::dxf {

RawGroup& keepGroup(RawGroups& list, const Group& g) {
    switch (valueTypeOf(g.code)) {
        case ValueType::Real:
            return list.addReal(g.code, g.real);
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::Bool:
            return list.addInteger(g.code, g.integer);
        case ValueType::String:
        case ValueType::Binary:
        case ValueType::Handle:
            break;
    }
    return list.addText(g.code, g.text);
}

void RecordReader::begin(RawGroups* residue) {
    m_residue = residue;
    m_history.clear();
    m_subclass = 0;
    m_braces = m_embedded = m_xdata = m_verbatim = false;
    m_countedCode = 0;
    m_countedUpTo = 0;
    m_count = 0;
}

bool RecordReader::mustKeep(const Group& g) {
    if (m_verbatim && g.code < 1000)
        return true;
    if (g.code >= 1000) {
        m_xdata = true;
        return true;
    }
    if (m_xdata)
        return true;
    if (g.code == 102) {
        m_braces = !g.text.empty() && g.text[0] == '{';
        return true;
    }
    if (m_braces)
        return true;
    if (g.code == 101) {
        m_embedded = true;
        return true;
    }
    return m_embedded && g.code != 100;
}

void RecordReader::add(const Group& g) {
    RawGroup& kept = keepGroup(*m_residue, g);
    if (!m_verbatim)
        m_verbatimSubclass = m_subclass;
    kept.subclass =
        static_cast<uint8_t>(std::min(m_verbatim ? m_verbatimSubclass : m_subclass, 255));
    if (m_xdata) {
        kept.anchorCode = RawGroup::kRecordEnd;
    } else if (m_embedded || m_verbatim) {
        kept.anchorCode = RawGroup::kSubclassEnd;
    } else if (m_history.empty()) {
        kept.anchorCode = RawGroup::kRecordStart;
    } else {
        const uint16_t code = m_history.back();
        if (code != m_countedCode || m_countedUpTo > m_history.size()) {
            m_countedCode = code;
            m_countedUpTo = 0;
            m_count = 0;
        }
        for (; m_countedUpTo < m_history.size(); ++m_countedUpTo)
            if (m_history[m_countedUpTo] == code)
                ++m_count;
        kept.anchorCode = code;
        kept.anchorCount = static_cast<uint16_t>(std::min<int>(m_count - 1, 0xFFFF));
    }
}

}  // namespace cad::dxf
