/*
 * Turns ASCII text into groups, two lines at a time: a code line, then a value line parsed in the
 * type valueTypeOf gives for that code. next finds the code through readLine and passes the value
 * line to parseValue; they share the cursor m_p, which only moves towards m_end. A failure stores
 * a message and moves the cursor to the end, so later calls return false and error() tells damage
 * from a normal end. Texts are made as views over the input buffer, which must stay alive while
 * the source is read.
 */
#include "cadeditor/formats/dxf/AsciiGroupSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace cad::dxf {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void trim(const char*& begin, const char*& end) {
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
}

// Quotes at most 40 bytes, so a damaged file with one huge line still gives a short message.
QString shown(const char* begin, const char* end) {
    return QString::fromLatin1(begin, static_cast<int>(std::min<ptrdiff_t>(end - begin, 40)));
}

}  // namespace

bool parseReal(const char* begin, const char* end, double& value) {
    // from_chars takes a leading minus but no plus, so "+3" is parsed as "3".
    if (begin < end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    // from_chars also takes "nan" and "inf", which are no numbers in a drawing.
    const char first = *begin == '-' && end - begin > 1 ? begin[1] : *begin;
    // The character after a minus is tested, so "-.5" passes on its point, while a lone "-" is
    // tested itself and refused.
    if (first != '.' && (first < '0' || first > '9'))
        return false;
    const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (stop != end)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large, or too small: strtod tells which.
        const std::string text(begin, end);
        const double v = std::strtod(text.c_str(), nullptr);
        // from_chars leaves value unset when out of range. "1e400" becomes an infinity with its
        // sign kept, "1e-400" becomes 0.0; both count as parsed.
        value = std::isinf(v) ? v : 0.0;
        return true;
    }
    return ec == std::errc();
}

// Tries the integer form first, so that large 64-bit values keep all their digits; a double holds
// only about 15 to 17.
bool parseInteger(const char* begin, const char* end, int64_t& value) {
    if (begin < end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc() && stop == end)
        return true;
    // Some writers put integers as reals ("1.0"); whole ones are taken.
    double real = 0;
    if (!parseReal(begin, end, real) || !std::isfinite(real) || real != std::floor(real))
        return false;
    // Just below 2^63 (about 9.22e18), so the cast stays defined: "1e30" comes out as
    // 9200000000000000000.
    constexpr double kLimit = 9.2e18;
    value = static_cast<int64_t>(std::clamp(real, -kLimit, kLimit));
    return true;
}

AsciiGroupSource::AsciiGroupSource(const char* data, size_t size) : m_p(data), m_end(data + size) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
    // A file whose lines end in CR alone (old Macintosh programs) is split at CR.
    const void* lf = std::memchr(m_p, '\n', m_end - m_p);
    const void* cr = std::memchr(m_p, '\r', (lf ? static_cast<const char*>(lf) : m_end) - m_p);
    // Only the first CR before the first LF is judged. In "0\r\nSECTION" an LF follows it, so
    // lines split at LF and readLine drops the CR; in "0\rSECTION" they split at CR.
    if (cr && static_cast<const char*>(cr) + 1 < m_end && static_cast<const char*>(cr)[1] != '\n')
        m_lineEnd = '\r';
}

QString AsciiGroupSource::where() const {
    return QStringLiteral("%1번째 줄").arg(m_codeLine);
}

QString AsciiGroupSource::endWhere() const {
    return QStringLiteral("%1번째 줄").arg(std::max(1, m_line));
}

bool AsciiGroupSource::readLine(const char*& begin, const char*& end) {
    if (m_p >= m_end)
        return false;
    begin = m_p;
    const void* stop = std::memchr(m_p, m_lineEnd, m_end - m_p);
    end = stop ? static_cast<const char*>(stop) : m_end;
    // Steps over the line end; a last line without one runs to m_end.
    m_p = stop ? end + 1 : m_end;
    ++m_line;
    if (end > begin && end[-1] == '\r')
        --end;
    return true;
}

bool AsciiGroupSource::fail(const QString& message) {
    m_error = message;
    m_p = m_end;
    return false;
}

bool AsciiGroupSource::next(Group& group) {
    const char* begin;
    const char* end;
    // Blank lines between groups are tolerated, as other readers do.
    do {
        if (!readLine(begin, end))
            return false;
        trim(begin, end);
    } while (begin == end && m_p < m_end);
    m_codeLine = m_line;
    // Nothing but blank lines was left: a normal end, without an error.
    if (begin == end)
        return false;
    int code = 0;
    const char* p = begin;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (p == end)
        return fail(QStringLiteral("%1번째 줄: 그룹 코드가 있어야 할 자리에 '%2'이(가) 있습니다")
                        .arg(m_codeLine)
                        .arg(shown(begin, end)));
    for (; p < end; ++p) {
        // The limit on code stops the sum before it can overflow: it never gets past 100000 * 10 +
        // 9.
        if (*p < '0' || *p > '9' || code > 100000)
            return fail(
                QStringLiteral("%1번째 줄: 그룹 코드가 있어야 할 자리에 '%2'이(가) 있습니다")
                    .arg(m_codeLine)
                    .arg(shown(begin, end)));
        code = code * 10 + (*p - '0');
    }
    if (negative || code > 1071)
        return fail(QStringLiteral("%1번째 줄: 알 수 없는 그룹 코드 %2%3")
                        .arg(m_codeLine)
                        .arg(negative ? "-" : "")
                        .arg(code));
    group.code = code;
    // Ending before a code is normal, ending between a code and its value is damage.
    if (!readLine(begin, end))
        return fail(QStringLiteral("%1번째 줄: 그룹 코드 %2의 값이 없이 파일이 끝납니다")
                        .arg(m_codeLine)
                        .arg(code));
    return parseValue(group, begin, end);
}

bool AsciiGroupSource::parseValue(Group& group, const char* begin, const char* end) {
    const ValueType type = valueTypeOf(group.code);
    switch (type) {
        case ValueType::String:
            // Texts keep their blanks; names and the rest lose the trailing ones.
            if (group.code != 1 && group.code != 3)
                while (end > begin && isBlank(end[-1]))
                    --end;
            group.text = std::string_view(begin, end - begin);
            group.typed = false;
            return true;
        case ValueType::Handle:
        case ValueType::Binary:
            trim(begin, end);
            group.text = std::string_view(begin, end - begin);
            group.typed = false;
            return true;
        case ValueType::Real:
            trim(begin, end);
            group.text = std::string_view(begin, end - begin);
            group.typed = true;
            if (!parseReal(begin, end, group.real))
                return fail(
                    QStringLiteral("%1번째 줄: 그룹 코드 %2의 값 '%3'은(는) 숫자가 아닙니다")
                        .arg(m_line)
                        .arg(group.code)
                        .arg(shown(begin, end)));
            // Clears what an earlier group may have left, since the caller can pass the same Group
            // again.
            group.integer = 0;
            return true;
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::Bool:
            trim(begin, end);
            group.text = std::string_view(begin, end - begin);
            group.typed = true;
            if (!parseInteger(begin, end, group.integer))
                return fail(
                    QStringLiteral("%1번째 줄: 그룹 코드 %2의 값 '%3'은(는) 올바른 정수가 아닙니다")
                        .arg(m_line)
                        .arg(group.code)
                        .arg(shown(begin, end)));
            // Both number fields are filled, so a handler may read a whole number as either.
            group.real = static_cast<double>(group.integer);
            return true;
    }
    return false;
}

}  // namespace cad::dxf
