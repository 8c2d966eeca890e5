#pragma once

#include <string>
#include <string_view>

namespace devserver {

// A JSON string literal, quotes included. Request bytes need not be UTF-8: a byte that does not
// start a well-formed UTF-8 sequence becomes U+FFFD, so every record stays valid JSON.
std::string jsonString(std::string_view bytes);

// Whether every byte belongs to a well-formed UTF-8 sequence.
bool isUtf8(std::string_view bytes);

}  // namespace devserver
