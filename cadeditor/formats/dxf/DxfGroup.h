#pragma once

// One DXF group (a code and its value) as every source of drawings delivers it: the ASCII and
// binary DXF tokenizers, and the DWG reader, which hands its objects over as the groups the
// DXF layer would read for them. The entity, table and object handlers see only this.

#include <cstdint>
#include <string_view>

#include <QString>

namespace cad::dxf {

// The value type a group code carries, as the DXF reference assigns them.
enum class ValueType : uint8_t {
    String,  // 0-9, 100, 102, 300-309, 410-419, 430-439, 470-479, 999, 1000-1009
    Real,    // 10-59, 110-149, 210-239, 460-469, 1010-1059
    Int16,   // 60-79, 170-179, 270-289, 370-389, 400-409, 1060-1070
    Int32,   // 90-99, 420-429, 440-449, 450-459, 1071
    Int64,   // 160-169
    Bool,    // 290-299
    Binary,  // 310-319, 1004: hex text in ASCII DXF, bytes in binary DXF
    Handle,  // 5, 105, 320-369, 390-399, 480-481, 1005: hex text
};

ValueType valueTypeOf(int code);

struct Group {
    int code = 0;
    // The value as text: the ASCII line without its line end and surrounding blanks, or a
    // string, handle or hex binary value of a typed source. Empty for numbers of a typed source.
    std::string_view text;
    // Set by typed sources (binary DXF, DWG): the number is in real or integer already.
    bool typed = false;
    double real = 0.0;
    int64_t integer = 0;
};

// A stream of groups. next() fills the group and returns true; at the end of the data, or on
// an error, it returns false and error() says which (empty at a clean end). The group's text
// stays valid until the next call.
class GroupSource {
public:
    virtual ~GroupSource() = default;
    virtual bool next(Group& group) = 0;
    virtual QString error() const = 0;
    // Where the last group came from, for a member's message: "line 120", "byte 4711", ...
    virtual QString where() const = 0;
    // Where the data ended, for a file that ends too soon.
    virtual QString endWhere() const { return where(); }
    // True when string values are UTF-8 whatever $ACADVER and $DWGCODEPAGE say (DWG sources).
    virtual bool stringsAreUtf8() const { return false; }
};

}  // namespace cad::dxf
