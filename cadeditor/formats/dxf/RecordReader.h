#pragma once

#include <cstdint>
#include <vector>

#include "cadeditor/document/RawGroups.h"
#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dxf {

// Keeps the groups of one record that its reader does not interpret, each with the place it
// goes back to on writing (behind the interpreted group it followed), and tracks the record's
// structure: subclass markers (100), application groups in braces (102), an embedded object
// (101) and XDATA (1000 and up), whose groups are never interpreted.
class RecordReader {
public:
    void begin(RawGroups* residue);  // residue may be null until the first group is kept

    // True while a group must be kept whatever its code means elsewhere.
    bool mustKeep(const Group& g);
    // The group was interpreted: later kept groups go behind it.
    void interpreted(int code) { m_history.push_back(static_cast<uint16_t>(code)); }
    // Keeps the group; the residue list is made on first use by make().
    template <typename Make>
    void keep(const Group& g, Make make) {
        if (!m_residue)
            m_residue = &make();
        add(g);
    }
    int subclass() const { return m_subclass; }
    void subclassMarker() {
        ++m_subclass;
        m_embedded = false;
    }
    // From here on every group is kept as it comes, behind the interpreted ones of the
    // subclass it starts in: the rest of a record whose subclasses the writer does not know.
    void keepTheRest() {
        m_verbatim = true;
        m_verbatimSubclass = m_subclass;
        m_embedded = false;
    }
    bool inXdata() const { return m_xdata; }
    RawGroups* residue() const { return m_residue; }

private:
    void add(const Group& g);

    RawGroups* m_residue = nullptr;
    std::vector<uint16_t> m_history;
    int m_subclass = 0;
    bool m_braces = false;
    bool m_embedded = false;
    bool m_xdata = false;
    bool m_verbatim = false;
    int m_verbatimSubclass = 0;
    // Counting occurrences for anchors: the code last counted, up to which history entry, and
    // how many there were.
    uint16_t m_countedCode = 0;
    size_t m_countedUpTo = 0;
    uint16_t m_count = 0;
};

// A group's value as a kept group.
RawGroup& keepGroup(RawGroups& list, const Group& g);

}  // namespace cad::dxf
