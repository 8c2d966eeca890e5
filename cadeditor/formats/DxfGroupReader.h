#pragma once

#include <cstddef>
#include <string>

#include <QString>

namespace cad {

// Splits an ASCII DXF into its group code / value pairs and checks each pair as the format
// defines it (an integer code of a known range, a number where the code calls for one), so a
// damaged file stops with the line where it went wrong instead of reaching the library.
class DxfGroupReader {
public:
    DxfGroupReader(const char* data, size_t size);

    // False at the end of the data or on an error (then error() is set).
    bool next();

    int code() const { return m_code; }
    const std::string& value() const { return m_value; }
    int line() const { return m_codeLine; }  // 1-based line of the group code
    int currentLine() const { return m_line; }
    const QString& error() const { return m_error; }
    bool atEnd() const { return m_pos >= m_size; }

    static constexpr size_t kMaxValueLength = 1024;  // what dxflib reads of a line
    static constexpr double kMaxReal = 1e99;

private:
    bool readLine(const char*& begin, const char*& end);
    bool fail(const QString& message);

    const char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_line = 0;
    int m_codeLine = 0;
    int m_code = 0;
    std::string m_value;
    QString m_error;
};

}  // namespace cad
