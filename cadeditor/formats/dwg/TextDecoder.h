#pragma once

// Strings of a DWG file as UTF-8: before 2007 in the drawing's code page (its number in the
// file header), from 2007 on UTF-16.

#include <cstdint>
#include <string>
#include <string_view>

namespace cad::dwg {

class TextDecoder {
public:
    explicit TextDecoder(int dwgCodePage);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Appends the UTF-8 form of bytes in the code page to out.
    void fromCodePage(const uint8_t* bytes, size_t size, std::string& out);
    static void fromUtf16(const uint16_t* units, size_t count, std::string& out);
    static void appendUtf8(uint32_t c, std::string& out);

    // "ANSI_1252" for 30, as $DWGCODEPAGE names it.
    static std::string_view dxfName(int dwgCodePage);

private:
    void* m_iconv = nullptr;  // iconv_t
};

}  // namespace cad::dwg
