#pragma once

#include <cstddef>

#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dxf {

// Splits an ASCII DXF into its groups: any line end (CR LF, LF or CR), with or without a byte
// order mark, blank lines between groups tolerated. Each group is checked as the format
// defines it (an integer code of a known range, a number where the code calls for one), so a
// damaged file stops with the line where it went wrong. Numbers come parsed (typed); a real
// beyond the range of a double comes as an infinity for the handler to judge.
class AsciiGroupSource : public GroupSource {
public:
    AsciiGroupSource(const char* data, size_t size);

    bool next(Group& group) override;
    QString error() const override { return m_error; }
    QString where() const override;
    QString endWhere() const override;
    int line() const { return m_codeLine; }  // 1-based line of the last group's code
    int currentLine() const { return m_line; }

private:
    bool readLine(const char*& begin, const char*& end);
    bool fail(const QString& message);
    bool parseValue(Group& group, const char* begin, const char* end);

    const char* m_p;
    const char* m_end;
    char m_lineEnd = '\n';
    int m_line = 0;
    int m_codeLine = 0;
    QString m_error;
};

// Parses a real as DXF writes it ("1.5", "-.5", "1.0E+20", "+3"): false when it is none; a
// value beyond a double's range becomes an infinity, one below it 0.
bool parseReal(const char* begin, const char* end, double& value);
bool parseInteger(const char* begin, const char* end, int64_t& value);

}  // namespace cad::dxf
