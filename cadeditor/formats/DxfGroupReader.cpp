#include "cadeditor/formats/DxfGroupReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cad {

namespace {

enum class ValueKind { Text, Real, Int16, Int32, Int64, Bool };

ValueKind valueKind(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1010 && code <= 1059))
        return ValueKind::Real;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) ||
        (code >= 270 && code <= 289) || (code >= 370 && code <= 389) ||
        (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return ValueKind::Int16;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || code == 1071)
        return ValueKind::Int32;
    if (code >= 160 && code <= 169)
        return ValueKind::Int64;
    if (code >= 290 && code <= 299)
        return ValueKind::Bool;
    return ValueKind::Text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

DxfGroupReader::DxfGroupReader(const char* data, size_t size) : m_data(data), m_size(size) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
    m_value.reserve(kMaxValueLength);
}

bool DxfGroupReader::readLine(const char*& begin, const char*& end) {
    if (m_pos >= m_size)
        return false;
    begin = m_data + m_pos;
    const void* newline = std::memchr(begin, '\n', m_size - m_pos);
    end = newline ? static_cast<const char*>(newline) : m_data + m_size;
    m_pos = (end - m_data) + (newline ? 1 : 0);
    ++m_line;
    if (end > begin && end[-1] == '\r')
        --end;
    return true;
}

bool DxfGroupReader::fail(const QString& message) {
    m_error = message;
    return false;
}

bool DxfGroupReader::next() {
    const char* begin;
    const char* end;
    // Blank lines between groups are tolerated, as other readers do.
    do {
        if (!readLine(begin, end))
            return false;
        while (begin < end && isBlank(*begin))
            ++begin;
        while (end > begin && isBlank(end[-1]))
            --end;
    } while (begin == end && m_pos < m_size);
    m_codeLine = m_line;
    if (begin == end)
        return false;
    bool negative = false;
    const char* p = begin;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    long code = 0;
    if (p == end)
        return fail(QStringLiteral("%1번째 줄: 그룹 코드가 있어야 할 자리에 '%2'이(가) 있습니다")
                        .arg(m_codeLine)
                        .arg(QString::fromLatin1(begin, end - begin).left(40)));
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9' || code > 100000)
            return fail(
                QStringLiteral("%1번째 줄: 그룹 코드가 있어야 할 자리에 '%2'이(가) 있습니다")
                    .arg(m_codeLine)
                    .arg(QString::fromLatin1(begin, std::min<long>(end - begin, 40))));
        code = code * 10 + (*p - '0');
    }
    if (negative || code > 1071)
        return fail(QStringLiteral("%1번째 줄: 알 수 없는 그룹 코드 %2%3")
                        .arg(m_codeLine)
                        .arg(negative ? "-" : "")
                        .arg(code));
    m_code = static_cast<int>(code);
    if (!readLine(begin, end))
        return fail(QStringLiteral("%1번째 줄: 그룹 코드 %2의 값이 없이 파일이 끝납니다")
                        .arg(m_codeLine)
                        .arg(m_code));
    const ValueKind kind = valueKind(m_code);
    if (kind == ValueKind::Text && m_code != 1 && m_code != 3) {
        while (end > begin && isBlank(end[-1]))
            --end;
    }
    m_value.assign(begin, std::min<size_t>(end - begin, kMaxValueLength));
    if (kind == ValueKind::Text)
        return true;
    // Numbers: the whole value must be one, without garbage behind it.
    const char* s = m_value.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    char* stop = nullptr;
    errno = 0;
    if (kind == ValueKind::Real) {
        const double v = std::strtod(s, &stop);
        while (stop && (*stop == ' ' || *stop == '\t'))
            ++stop;
        if (stop == s || *stop != '\0' || !std::isfinite(v) || (errno == ERANGE && std::abs(v) > 1))
            return fail(QStringLiteral("%1번째 줄: 그룹 코드 %2의 값 '%3'은(는) 숫자가 아닙니다")
                            .arg(m_line)
                            .arg(m_code)
                            .arg(QString::fromLatin1(m_value.c_str()).left(40)));
        // No drawing measures beyond this, and the writer's number buffer holds no more.
        if (std::abs(v) > kMaxReal)
            return fail(QStringLiteral("%1번째 줄: 그룹 코드 %2의 값 '%3'은(는) 너무 큽니다")
                            .arg(m_line)
                            .arg(m_code)
                            .arg(QString::fromLatin1(m_value.c_str()).left(40)));
        return true;
    }
    const long long v = std::strtoll(s, &stop, 10);
    while (stop && (*stop == ' ' || *stop == '\t'))
        ++stop;
    bool ok = stop != s && *stop == '\0' && errno != ERANGE;
    if (ok && kind == ValueKind::Int16)
        ok = v >= -32768 && v <= 65535;
    else if (ok && kind == ValueKind::Int32)
        ok = v >= -2147483648LL && v <= 4294967295LL;
    else if (ok && kind == ValueKind::Bool)
        ok = v >= -128 && v <= 255;
    if (!ok)
        return fail(QStringLiteral("%1번째 줄: 그룹 코드 %2의 값 '%3'은(는) 올바른 정수가 아닙니다")
                        .arg(m_line)
                        .arg(m_code)
                        .arg(QString::fromLatin1(m_value.c_str()).left(40)));
    return true;
}

}  // namespace cad
