#pragma once

// The groups a DWG file decodes to, in the order a DXF file of the drawing holds them: one
// flat array of fixed-size records and one arena for their texts, so decoding allocates a few
// large blocks rather than one string per group.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dwg {

class GroupBuffer {
public:
    enum Kind : uint8_t { Text, Real, Integer };

    void text(int code, std::string_view value) {
        Record r{code, Text, static_cast<uint32_t>(value.size()), {}};
        r.offset = m_arena.size();
        m_arena.append(value);
        m_records.push_back(r);
    }
    void real(int code, double value) {
        Record r{code, Real, 0, {}};
        r.real = value;
        m_records.push_back(r);
    }
    void integer(int code, int64_t value) {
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
    void reserve(size_t records, size_t bytes) {
        m_records.reserve(records);
        m_arena.reserve(bytes);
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
    std::vector<Record> m_records;
    std::string m_arena;
};

}  // namespace cad::dwg
