#pragma once

// The plain fields of a record kind as a table: which group code fills which member, in which
// subclass, of which type. The same table reads the groups into the record and writes them back
// in its order, so reading and writing cannot disagree on a field.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <QString>

#include "cadeditor/document/Geometry.h"
#include "cadeditor/formats/dxf/DxfGroup.h"
#include "cadeditor/formats/dxf/GroupWriter.h"
#include "cadeditor/formats/dxf/ReadContext.h"

namespace cad::dxf {

enum class FieldType : uint8_t {
    Real,     // double
    Length,   // double, a coordinate-sized value: beyond drawing, the record cannot be drawn
    Point,    // Point2: x at the code, y at code + 10; a z at code + 20 of 0 is the default
    Point2D,  // Point2 without z
    Int,      // int
    Int16,    // int16_t
    Int8,     // int8_t
    Flag,     // bool from an integer
    Text,     // QString, decoded
    Handle,   // uint64_t from hex
};

template <typename R>
struct Field {
    int code;
    int subclass;  // as records count them: 2 the first marker after AcDbEntity (AcDbLine, ...)
    FieldType type;
    double R::*real = nullptr;
    Point2 R::*point = nullptr;
    int R::*integer = nullptr;
    int16_t R::*int16 = nullptr;
    int8_t R::*int8 = nullptr;
    bool R::*flag = nullptr;
    QString R::*text = nullptr;
    uint64_t R::*handle = nullptr;
    // Written only when it is not its default, as the program that defined the format does.
    bool optional = false;
    double byDefault = 0.0;
};

// The field, left out on writing where it holds its default.
template <typename R>
Field<R> optional(Field<R> f, double byDefault) {
    f.optional = true;
    f.byDefault = byDefault;
    return f;
}

template <typename R>
Field<R> real(int code, int subclass, double R::*m) {
    return {code, subclass, FieldType::Real, m};
}
template <typename R>
Field<R> length(int code, int subclass, double R::*m) {
    return {code, subclass, FieldType::Length, m};
}
template <typename R>
Field<R> point(int code, int subclass, Point2 R::*m) {
    Field<R> f{code, subclass, FieldType::Point};
    f.point = m;
    return f;
}
template <typename R>
Field<R> point2d(int code, int subclass, Point2 R::*m) {
    Field<R> f{code, subclass, FieldType::Point2D};
    f.point = m;
    return f;
}
template <typename R>
Field<R> integer(int code, int subclass, int R::*m) {
    Field<R> f{code, subclass, FieldType::Int};
    f.integer = m;
    return f;
}
template <typename R>
Field<R> int16(int code, int subclass, int16_t R::*m) {
    Field<R> f{code, subclass, FieldType::Int16};
    f.int16 = m;
    return f;
}
template <typename R>
Field<R> int8(int code, int subclass, int8_t R::*m) {
    Field<R> f{code, subclass, FieldType::Int8};
    f.int8 = m;
    return f;
}
template <typename R>
Field<R> flag(int code, int subclass, bool R::*m) {
    Field<R> f{code, subclass, FieldType::Flag};
    f.flag = m;
    return f;
}
template <typename R>
Field<R> text(int code, int subclass, QString R::*m) {
    Field<R> f{code, subclass, FieldType::Text};
    f.text = m;
    return f;
}
template <typename R>
Field<R> handle(int code, int subclass, uint64_t R::*m) {
    Field<R> f{code, subclass, FieldType::Handle};
    f.handle = m;
    return f;
}

// How a group fared in the table.
enum class Taken : uint8_t {
    No,          // not a field of this kind: the caller keeps it
    Yes,         // stored in its field
    Default,     // a z of 0: nothing to store, written again as the default
    Dropped,     // out of range: noted and left at its default
    Undrawable,  // stored, but beyond what can be drawn
};

// A point's group read into p the way a table's point field is: x at base, y at base + 10, a z
// of 0 at base + 20 taken as the default.
inline Taken takePoint(Point2& p, int base, const Group& g, ReadContext& c) {
    const int axis = (g.code - base) / 10;
    if (g.code < base || (g.code - base) % 10 != 0 || axis > 2)
        return Taken::No;
    if (!std::isfinite(g.real)) {
        c.noteOutOfRange(g.code);
        return Taken::Dropped;
    }
    if (axis == 2)
        return g.real == 0.0 ? Taken::Default : Taken::No;
    (axis == 0 ? p.x : p.y) = g.real;
    return std::abs(g.real) > ReadContext::kDrawableLimit ? Taken::Undrawable : Taken::Yes;
}

// A real's group: dropped with a note when beyond a double.
inline Taken takeReal(double& v, const Group& g, ReadContext& c) {
    if (!std::isfinite(g.real)) {
        c.noteOutOfRange(g.code);
        return Taken::Dropped;
    }
    v = g.real;
    return Taken::Yes;
}

template <typename R>
class FieldTable {
public:
    FieldTable(std::initializer_list<Field<R>> fields) : m_fields(fields) {
        m_slots.assign(1072, -1);
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const Field<R>& f = m_fields[i];
            m_slots[f.code] = static_cast<int16_t>(i);
            if (f.type == FieldType::Point || f.type == FieldType::Point2D)
                m_slots[f.code + 10] = static_cast<int16_t>(i);
            if (f.type == FieldType::Point)
                m_slots[f.code + 20] = static_cast<int16_t>(i);
        }
    }

    Taken take(R& r, const Group& g, ReadContext& c) const {
        const int slot = g.code < 1072 ? m_slots[g.code] : -1;
        if (slot < 0)
            return Taken::No;
        const Field<R>& f = m_fields[slot];
        switch (f.type) {
            case FieldType::Real:
            case FieldType::Length:
                if (!std::isfinite(g.real))
                    return dropped(g, c);
                r.*f.real = g.real;
                return f.type == FieldType::Length && std::abs(g.real) > ReadContext::kDrawableLimit
                           ? Taken::Undrawable
                           : Taken::Yes;
            case FieldType::Point:
            case FieldType::Point2D: {
                if (!std::isfinite(g.real))
                    return dropped(g, c);
                const int axis = (g.code - f.code) / 10;
                if (axis == 2)
                    return g.real == 0.0 ? Taken::Default : Taken::No;
                (axis == 0 ? (r.*f.point).x : (r.*f.point).y) = g.real;
                return std::abs(g.real) > ReadContext::kDrawableLimit ? Taken::Undrawable
                                                                      : Taken::Yes;
            }
            case FieldType::Int:
                if (g.integer < INT32_MIN || g.integer > INT32_MAX)
                    return dropped(g, c);
                r.*f.integer = static_cast<int>(g.integer);
                return Taken::Yes;
            case FieldType::Int16:
                if (g.integer < INT16_MIN || g.integer > INT16_MAX)
                    return dropped(g, c);
                r.*f.int16 = static_cast<int16_t>(g.integer);
                return Taken::Yes;
            case FieldType::Int8:
                if (g.integer < INT8_MIN || g.integer > INT8_MAX)
                    return dropped(g, c);
                r.*f.int8 = static_cast<int8_t>(g.integer);
                return Taken::Yes;
            case FieldType::Flag:
                r.*f.flag = g.integer != 0;
                return Taken::Yes;
            case FieldType::Text:
                r.*f.text = c.decode(g.text);
                return Taken::Yes;
            case FieldType::Handle:
                r.*f.handle = c.handle(g.text);
                return Taken::Yes;
        }
        return Taken::No;
    }

    // Writes the fields of one subclass in table order.
    void write(const R& r, RecordWriter& w, int subclass) const {
        for (const Field<R>& f : m_fields)
            if (f.subclass == subclass)
                writeField(r, f, w);
    }

private:
    static Taken dropped(const Group& g, ReadContext& c) {
        c.noteOutOfRange(g.code);
        return Taken::Dropped;
    }

    static double number(const R& r, const Field<R>& f) {
        switch (f.type) {
            case FieldType::Real:
            case FieldType::Length:
                return r.*f.real;
            case FieldType::Int:
                return r.*f.integer;
            case FieldType::Int16:
                return r.*f.int16;
            case FieldType::Int8:
                return r.*f.int8;
            case FieldType::Flag:
                return r.*f.flag ? 1.0 : 0.0;
            case FieldType::Point:
            case FieldType::Point2D:
            case FieldType::Text:
            case FieldType::Handle:
                break;
        }
        return 0.0;
    }

    static void writeField(const R& r, const Field<R>& f, RecordWriter& w) {
        if (f.optional && number(r, f) == f.byDefault)
            return;
        switch (f.type) {
            case FieldType::Real:
            case FieldType::Length:
                w.real(f.code, r.*f.real);
                return;
            case FieldType::Point:
            case FieldType::Point2D:
                w.point(f.code, r.*f.point, f.type == FieldType::Point);
                return;
            case FieldType::Int:
                w.integer(f.code, r.*f.integer);
                return;
            case FieldType::Int16:
                w.integer(f.code, r.*f.int16);
                return;
            case FieldType::Int8:
                w.integer(f.code, r.*f.int8);
                return;
            case FieldType::Flag:
                w.integer(f.code, r.*f.flag ? 1 : 0);
                return;
            case FieldType::Text:
                w.text(f.code, r.*f.text);
                return;
            case FieldType::Handle:
                if (r.*f.handle != 0)
                    w.handle(f.code, r.*f.handle);
                return;
        }
    }

    std::vector<Field<R>> m_fields;
    std::vector<int16_t> m_slots;
};

}  // namespace cad::dxf
