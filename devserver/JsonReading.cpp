/*
 * Wraps JsonCpp for input that may be malformed: parseStrictJson turns bytes into a value, and
 * readString then takes string members out of it. Both report a problem as false with a text in
 * `error`.
 */
#include "devserver/JsonReading.h"

#include <memory>

namespace devserver {

bool parseStrictJson(std::string_view bytes, Json::Value& root, std::string& error) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Must follow strictMode, which fills in the settings and would overwrite this limit with its
    // own.
    builder.settings_["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &error);
    } catch (const std::exception& failure) {  // the depth limit throws
        error = failure.what();
        return false;
    }
}

bool readString(const Json::Value& object, const char* name, bool required, std::string& out,
                std::string& error) {
    // `object` must be a JSON object or null, as JsonCpp does not allow looking up a member in
    // other types. An absent member reads as null.
    const Json::Value& value = object[name];
    // `out` is left as it was, so a caller can put a default there beforehand.
    if (value.isNull() && !required)
        return true;
    if (!value.isString()) {
        error = std::string("\"") + name + "\" must be a string";
        return false;
    }
    out = value.asString();
    return true;
}

}  // namespace devserver
