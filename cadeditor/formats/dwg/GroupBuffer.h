#pragma once

// The groups a DWG file decodes to, in the order a DXF file of the drawing holds them: one
// flat array of fixed-size records and one arena for their texts, so decoding allocates a few
// large blocks rather than one string per group.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dwg {

// The bytes the group buffers of one open may hold together (DecodeBudget::groups()). A
// buffer takes from it as it grows and gives back what it took when it goes; a group that
// would go past it is dropped and the budget marked over, for the decoder to refuse the file.
struct GroupBudget {
    uint64_t left = 0;
    bool over = false;
    uint64_t lowest = UINT64_MAX;  // the least left so far
};

class GroupBuffer {
public:
    enum Kind : uint8_t { Text, Real, Integer };

    explicit GroupBuffer(GroupBudget* budget = nullptr) : m_budget(budget) {}
    GroupBuffer(GroupBuffer&& other) noexcept
        : m_records(std::move(other.m_records)),
          m_arena(std::move(other.m_arena)),
          m_budget(other.m_budget),
          m_charged(other.m_charged) {
        other.m_budget = nullptr;
        other.m_charged = 0;
    }
    GroupBuffer(const GroupBuffer&) = delete;
    GroupBuffer& operator=(const GroupBuffer&) = delete;
    GroupBuffer& operator=(GroupBuffer&&) = delete;
    ~GroupBuffer() { detach(); }

    GroupBudget* budget() const { return m_budget; }
    // Whether a group was dropped because the budget was spent.
    bool over() const { return m_budget && m_budget->over; }
    // Gives back what the buffer took and leaves it free of the budget (which may go first).
    void detach() {
        if (m_budget)
            m_budget->left += m_charged;
        m_budget = nullptr;
        m_charged = 0;
    }

    void text(int code, std::string_view value) {
        if (!fits(value.size()))
            return;
        Record r{code, Text, static_cast<uint32_t>(value.size()), {}};
        r.offset = m_arena.size();
        m_arena.append(value);
        m_records.push_back(r);
    }
    void real(int code, double value) {
        if (!fits(0))
            return;
        Record r{code, Real, 0, {}};
        r.real = value;
        m_records.push_back(r);
    }
    void integer(int code, int64_t value) {
        if (!fits(0))
            return;
        Record r{code, Integer, 0, {}};
        r.integer = value;
        m_records.push_back(r);
    }
    // Handles go out as the upper-case hex text of DXF files.
    void handle(int code, uint64_t value) {
        char buf[17];
        int n = 0;
        do {
            buf[16 - n++] = "0123456789ABCDEF"[value & 15];
            value >>= 4;
        } while (value);
        text(code, std::string_view(buf + 17 - n, n));
    }
    void binary(int code, const uint8_t* data, size_t size) {
        if (!fits(size * 2))
            return;
        Record r{code, Text, static_cast<uint32_t>(size * 2), {}};
        r.offset = m_arena.size();
        m_arena.resize(m_arena.size() + size * 2);
        char* hex = m_arena.data() + r.offset;
        for (size_t i = 0; i < size; ++i) {
            hex[2 * i] = "0123456789ABCDEF"[data[i] >> 4];
            hex[2 * i + 1] = "0123456789ABCDEF"[data[i] & 15];
        }
        m_records.push_back(r);
    }
    void point(int code, double x, double y, double z) {
        real(code, x);
        real(code + 10, y);
        real(code + 20, z);
    }
    void point2(int code, double x, double y) {
        real(code, x);
        real(code + 10, y);
    }

    // Appends records [from, to) of another buffer.
    void append(const GroupBuffer& other, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            Record r = other.m_records[i];
            if (!fits(r.kind == Text ? r.size : 0))
                return;
            if (r.kind == Text) {
                const size_t at = m_arena.size();
                m_arena.append(other.m_arena, r.offset, r.size);
                r.offset = at;
            }
            m_records.push_back(r);
        }
    }
    std::string_view textAt(size_t i) const {
        const Record& r = m_records[i];
        return r.kind == Text ? std::string_view(m_arena.data() + r.offset, r.size)
                              : std::string_view();
    }

    size_t size() const { return m_records.size(); }
    int codeAt(size_t i) const { return m_records[i].code; }
    void truncate(size_t n) { m_records.resize(n); }
    // Fills group with record i; its text stays valid while the buffer lives unchanged.
    void get(size_t i, dxf::Group& group) const {
        const Record& r = m_records[i];
        group.code = r.code;
        group.typed = true;
        group.real = 0;
        group.integer = 0;
        group.text = {};
        switch (r.kind) {
            case Text:
                group.text = std::string_view(m_arena.data() + r.offset, r.size);
                break;
            case Real:
                group.real = r.real;
                break;
            case Integer:
                group.integer = r.integer;
                group.real = static_cast<double>(r.integer);
                break;
        }
    }
    // Room for that many records and text bytes, as far as the budget gives it.
    void reserve(size_t records, size_t bytes) {
        if (m_budget) {
            const uint64_t half = m_budget->left / 2;
            records = size_t(std::min<uint64_t>(records, half / sizeof(Record)));
            bytes = size_t(std::min<uint64_t>(bytes, half));
        }
        grow(records, bytes);
    }

private:
    struct Record {
        int32_t code;
        Kind kind;
        uint32_t size;
        union {
            uint64_t offset;
            double real;
            int64_t integer;
        };
    };

    bool fits(size_t textBytes) {
        if (m_records.size() < m_records.capacity() &&
            m_arena.capacity() - m_arena.size() >= textBytes)
            return true;
        const size_t records = m_records.size() < m_records.capacity()
                                   ? m_records.capacity()
                                   : std::max<size_t>(64, m_records.capacity() * 2);
        const size_t need = m_arena.size() + textBytes;
        const size_t bytes = need <= m_arena.capacity()
                                 ? m_arena.capacity()
                                 : std::max({need, size_t(256), m_arena.capacity() * 2});
        return grow(records, bytes);
    }
    // Capacity for records and bytes, taken from the budget.
    bool grow(size_t records, size_t bytes) {
        records = std::max(records, m_records.capacity());
        bytes = std::max(bytes, m_arena.capacity());
        const uint64_t cost = uint64_t(records - m_records.capacity()) * sizeof(Record) +
                              (bytes - m_arena.capacity());
        if (m_budget) {
            if (m_budget->over || cost > m_budget->left) {
                m_budget->over = true;
                return false;
            }
            m_budget->left -= cost;
            m_budget->lowest = std::min(m_budget->lowest, m_budget->left);
            m_charged += cost;
        }
        m_records.reserve(records);
        m_arena.reserve(bytes);
        return true;
    }

    std::vector<Record> m_records;
    std::string m_arena;
    GroupBudget* m_budget = nullptr;
    uint64_t m_charged = 0;
};

}  // namespace cad::dwg
