#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// %XX escapes with upper-case hex digits, the one form every file and record of ours uses.
// Header-only and free of Qt, so the development server can share it.

// Every byte for which keep(byte) is false becomes %XX.
template <typename Keep>
std::string percentEncode(std::string_view bytes, Keep&& keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (keep(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes behind %XX escapes (either letter case), with '+' read as a blank when
// plusIsSpace is set (form bodies). Nothing for a '%' without two hex digits.
inline std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace = false) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else {
            if (text.size() - i < 3)
                return std::nullopt;
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

}  // namespace platform
