#pragma once

// Groups of a drawing file kept as they were read: the parts of a record that the document
// does not interpret, so that a save writes them back, and whole records (objects, classes,
// header variables, table entries) that it keeps without interpreting them at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

struct RawGroup {
    enum Kind : uint8_t { Text, Real, Integer };
    // Where a leftover group of an interpreted record goes back on writing: behind the
    // anchorCount-th (0-based) interpreted group of code anchorCode, or at one of the ends.
    static constexpr uint16_t kRecordStart = 0xFFFD;  // right behind the handle
    static constexpr uint16_t kSubclassEnd = 0xFFFE;  // at the end of its subclass
    static constexpr uint16_t kRecordEnd = 0xFFFF;    // behind everything (XDATA)

    uint16_t code = 0;
    Kind kind = Text;
    uint8_t subclass = 0;  // how many subclass markers (100) came before it in its record
    uint16_t anchorCode = kRecordEnd;
    uint16_t anchorCount = 0;
    union {
        double real;
        int64_t integer;
        struct {
            uint32_t offset, length;
        } text;
    };

    RawGroup() : integer(0) {}
};

// A list of groups and the bytes of their texts, in the file's encoding (see FileRecords).
class RawGroups {
public:
    const std::vector<RawGroup>& groups() const { return m_groups; }
    bool empty() const { return m_groups.empty(); }
    size_t size() const { return m_groups.size(); }
    const RawGroup& operator[](size_t i) const { return m_groups[i]; }
    // A kept number changed in place (an edit that moves what the groups describe).
    void setReal(size_t i, double value) {
        if (m_groups[i].kind == RawGroup::Real)
            m_groups[i].real = value;
    }
    void setInteger(size_t i, int64_t value) {
        if (m_groups[i].kind == RawGroup::Integer)
            m_groups[i].integer = value;
    }
    std::string_view text(const RawGroup& g) const {
        return g.kind == RawGroup::Text
                   ? std::string_view(m_text).substr(g.text.offset, g.text.length)
                   : std::string_view();
    }

    RawGroup& addText(int code, std::string_view text);
    RawGroup& addReal(int code, double value);
    RawGroup& addInteger(int code, int64_t value);
    void append(const RawGroups& other, const RawGroup& g);  // a group of another list
    void clear() {
        m_groups.clear();
        m_text.clear();
    }
    // The first group of this code, or null.
    const RawGroup* find(int code) const;
    // Drops every group the predicate picks.
    template <typename Pick>
    void removeIf(Pick pick) {
        std::erase_if(m_groups, pick);
    }

private:
    std::vector<RawGroup> m_groups;
    std::string m_text;
};

// A record kept whole: its groups, the first of them "0 <type>", and its handle.
struct RawRecord {
    uint64_t handle = 0;
    RawGroups groups;

    std::string_view type() const {
        return groups.empty() ? std::string_view() : groups.text(groups[0]);
    }
};

}  // namespace cad
