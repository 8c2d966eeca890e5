#include "cadeditor/formats/dxf/GroupWriter.h"

#include <charconv>
#include <cmath>

namespace cad::dxf {

GroupWriter::GroupWriter(const TextCodec& codec, const std::string& keptCodePage, bool keptUtf8)
    : m_codec(codec), m_keptCodec(QString::fromStdString(keptCodePage), keptUtf8) {
    m_convertKept =
        keptUtf8 != codec.isUtf8() ||
        (!keptUtf8 &&
         QString::fromStdString(keptCodePage).compare(codec.dxfCodePage(), Qt::CaseInsensitive) !=
             0);
    m_out.reserve(1 << 16);
}

void GroupWriter::code(int code) {
    char buffer[8];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, code);
    const size_t length = end - buffer;
    if (length < 3)
        m_out.append(3 - length, ' ');
    m_out.append(buffer, length);
    m_out.push_back('\n');
}

void GroupWriter::text(int c, std::string_view bytes) {
    code(c);
    // A line holds one value: control characters (binary files and DWG carry them in texts)
    // are written as the format writes them, a caret and the character 64 places on (^J).
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) < 0x20) {
            m_out.append(bytes.substr(start, i - start));
            m_out.push_back('^');
            m_out.push_back(static_cast<char>(bytes[i] + 64));
            start = i + 1;
        }
    m_out.append(bytes.substr(start));
    m_out.push_back('\n');
}

void GroupWriter::real(int c, double v) {
    code(c);
    if (!std::isfinite(v))
        v = 0.0;
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::string_view digits(buffer, end - buffer);
    m_out.append(digits);
    // As the program that defined the format writes them: a real always has a point.
    if (digits.find_first_of(".e") == std::string_view::npos)
        m_out.append(".0");
    m_out.push_back('\n');
}

void GroupWriter::integer(int c, int64_t v) {
    code(c);
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    m_out.append(buffer, end - buffer);
    m_out.push_back('\n');
}

void GroupWriter::handle(int c, uint64_t h) {
    code(c);
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, h, 16);
    for (char* p = buffer; p < end; ++p)
        if (*p >= 'a' && *p <= 'f')
            *p = static_cast<char>(*p - 'a' + 'A');
    m_out.append(buffer, end - buffer);
    m_out.push_back('\n');
}

void GroupWriter::kept(const RawGroups& list, const RawGroup& g) {
    switch (g.kind) {
        case RawGroup::Real:
            real(g.code, g.real);
            return;
        case RawGroup::Integer:
            integer(g.code, g.integer);
            return;
        case RawGroup::Text:
            break;
    }
    const std::string_view bytes = list.text(g);
    if (!m_convertKept)
        text(g.code, bytes);
    else
        text(g.code, m_keptCodec.decode(bytes));
}

RecordWriter::RecordWriter(GroupWriter& out, const RawGroups* residue, bool subclassMarkers)
    : m_out(out),
      m_residue(residue && !residue->empty() ? residue : nullptr),
      m_markers(subclassMarkers) {
    if (m_residue)
        m_done.assign(m_residue->size(), false);
}

RecordWriter::~RecordWriter() {
    end();
}

void RecordWriter::head(std::string_view type, uint64_t h) {
    m_out.text(0, type);
    if (h != 0) {
        m_out.handle(type == "DIMSTYLE" ? 105 : 5, h);
    }
    flush(RawGroup::kRecordStart, 0);
    if (h != 0)
        after(type == "DIMSTYLE" ? 105 : 5);
}

void RecordWriter::subclass(const char* marker) {
    flushSubclass(m_subclass);
    ++m_subclass;
    if (m_markers) {
        m_out.text(100, marker);
        after(100);
    }
}

void RecordWriter::point(int code, Point2 p, bool threeD) {
    m_out.real(code, p.x);
    after(code);
    m_out.real(code + 10, p.y);
    if (!m_residue) {
        if (threeD)
            m_out.real(code + 20, 0.0);
        return;
    }
    // What followed y goes right behind it: the file's z among it.
    const bool hadZ = flushAfter(code + 10, code + 20);
    if (threeD && !hadZ) {
        m_out.real(code + 20, 0.0);
        after(code + 20);
    }
}

void RecordWriter::end() {
    if (m_ended)
        return;
    m_ended = true;
    if (!m_residue)
        return;
    for (size_t i = m_firstOpen; i < m_done.size(); ++i)
        if (!m_done[i] && (*m_residue)[i].anchorCode != RawGroup::kRecordEnd) {
            m_out.kept(*m_residue, (*m_residue)[i]);
            m_done[i] = true;
        }
    for (size_t i = m_firstOpen; i < m_done.size(); ++i)
        if (!m_done[i]) {
            m_out.kept(*m_residue, (*m_residue)[i]);
            m_done[i] = true;
        }
}

bool RecordWriter::flushAfter(int code, int watchCode) {
    // The count of this code so far, this one included.
    uint16_t count = 0;
    bool found = false;
    for (auto& [c, n] : m_counts)
        if (c == code) {
            count = n++;
            found = true;
            break;
        }
    if (!found)
        m_counts.emplace_back(static_cast<uint16_t>(code), 1);
    return flush(static_cast<uint16_t>(code), count, watchCode);
}

void RecordWriter::after(int code) {
    if (m_residue)
        flushAfter(code, -1);
}

bool RecordWriter::flush(uint16_t anchorCode, uint16_t anchorCount, int watchCode) {
    if (!m_residue)
        return false;
    bool watched = false;
    bool open = false;
    for (size_t i = m_firstOpen; i < m_done.size(); ++i) {
        if (m_done[i])
            continue;
        const RawGroup& g = (*m_residue)[i];
        if (g.anchorCode == anchorCode && g.anchorCount == anchorCount) {
            m_out.kept(*m_residue, g);
            m_done[i] = true;
            watched = watched || g.code == watchCode;
        } else if (!open) {
            open = true;
            m_firstOpen = i;
        }
    }
    if (!open)
        m_firstOpen = m_done.size();
    return watched;
}

void RecordWriter::flushSubclass(int subclass) {
    if (!m_residue)
        return;
    for (size_t i = m_firstOpen; i < m_done.size(); ++i) {
        const RawGroup& g = (*m_residue)[i];
        if (!m_done[i] && g.subclass <= subclass && g.anchorCode == RawGroup::kSubclassEnd) {
            m_out.kept(*m_residue, g);
            m_done[i] = true;
        }
    }
}

}  // namespace cad::dxf
