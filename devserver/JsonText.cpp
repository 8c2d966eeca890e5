/*
 * Writes bytes as JSON string literals and checks them for UTF-8. Both public functions rely on
 * utf8SequenceLength for bytes of 0x80 and above and handle ASCII themselves, so they agree on
 * what is well formed. isUtf8 stops at the first bad byte, while jsonString replaces it and goes
 * on.
 */
#include "devserver/JsonText.h"

#include <cstdio>

namespace devserver {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0.
size_t utf8SequenceLength(std::string_view bytes, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char first = byte(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0)
            low = 0xA0;  // no overlong forms
        if (first == 0xED)
            high = 0x9F;  // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0)
            low = 0x90;
        if (first == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length is checked first, so a sequence cut off by the end of the text is refused before
    // its missing bytes are read. The second byte has its own range: E0 80 is overlong, ED A0
    // would start a surrogate.
    if (i + length > bytes.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
            continue;
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        // The loop's own ++i adds the last step: a sequence of 3 bytes moves `i` by 2 here and by
        // 1 there.
        i += length - 1;
    }
    return true;
}

std::string jsonString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c < 0x80) {
            out += char(c);
        } else if (const size_t length = utf8SequenceLength(bytes, i); length > 0) {
            out.append(bytes.substr(i, length));
            i += length - 1;
        } else {
            // Only this one byte is skipped, so a broken sequence can give several marks: E2 82 at
            // the end of the text becomes two.
            out += "\\ufffd";
        }
    }
    out += '"';
    return out;
}

}  // namespace devserver
