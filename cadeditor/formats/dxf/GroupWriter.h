#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "cadeditor/document/Geometry.h"
#include "cadeditor/document/RawGroups.h"
#include "cadeditor/formats/TextCodec.h"

namespace cad::dxf {

// Writes groups as ASCII DXF: the code right-aligned in three columns, then the value; reals
// in their shortest exact form, handles in upper-case hex, texts in the output code page.
class GroupWriter {
public:
    // keptCodePage/keptUtf8: how the texts of kept groups are encoded, so they are converted
    // when the output uses another code page.
    GroupWriter(const TextCodec& codec, const std::string& keptCodePage, bool keptUtf8);

    void text(int code, std::string_view bytes);
    void text(int code, const QString& s) { text(code, std::string_view(m_codec.encode(s))); }
    void text(int code, const char* s) { text(code, std::string_view(s)); }
    void real(int code, double v);
    void integer(int code, int64_t v);
    void handle(int code, uint64_t h);
    void kept(const RawGroups& list, const RawGroup& g);

    std::string& bytes() { return m_out; }
    const TextCodec& codec() const { return m_codec; }

private:
    void code(int code);

    const TextCodec& m_codec;
    bool m_convertKept = false;
    TextCodec m_keptCodec;
    std::string m_out;
};

// Writes one record: its interpreted groups as the caller gives them, and between them the
// groups kept from the file, each behind the group it followed when read.
class RecordWriter {
public:
    RecordWriter(GroupWriter& out, const RawGroups* residue, bool subclassMarkers);
    ~RecordWriter();  // ends the record if end() was not called

    // "0 TYPE" and the handle (none when 0), followed by what was kept behind the handle.
    void head(std::string_view type, uint64_t handle);
    void subclass(const char* marker);
    void text(int code, std::string_view bytes) {
        m_out.text(code, bytes);
        after(code);
    }
    void text(int code, const QString& s) {
        m_out.text(code, s);
        after(code);
    }
    void text(int code, const char* s) { text(code, std::string_view(s)); }
    void real(int code, double v) {
        m_out.real(code, v);
        after(code);
    }
    void integer(int code, int64_t v) {
        m_out.integer(code, v);
        after(code);
    }
    void handle(int code, uint64_t h) {
        m_out.handle(code, h);
        after(code);
    }
    // x at code, y at code + 10, and for a 3D point z at code + 20 (kept from the file, or 0).
    void point(int code, Point2 p, bool threeD);
    void end();

    GroupWriter& out() { return m_out; }
    bool markers() const { return m_markers; }

private:
    void after(int code);
    bool flushAfter(int code, int watchCode);
    bool flush(uint16_t anchorCode, uint16_t anchorCount, int watchCode = -1);
    void flushSubclass(int subclass);

    GroupWriter& m_out;
    const RawGroups* m_residue;
    bool m_markers;
    int m_subclass = 0;
    bool m_ended = false;
    std::vector<bool> m_done;
    size_t m_firstOpen = 0;
    std::vector<std::pair<uint16_t, uint16_t>> m_counts;
};

}  // namespace cad::dxf
