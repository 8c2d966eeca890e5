#pragma once

#include <json/json.h>

#include <string>
#include <string_view>

namespace devserver {

// Strict JSON: no comments, no repeated keys, nothing after the value, at most 64 levels deep.
// False with the reason in `error`.
bool parseStrictJson(std::string_view bytes, Json::Value& root, std::string& error);

// The string member `name` of `object` into `out`. An absent or null member is fine unless
// `required`; anything but a string gives false and a reason.
bool readString(const Json::Value& object, const char* name, bool required, std::string& out,
                std::string& error);

}  // namespace devserver
