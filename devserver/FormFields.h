#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct FormField {
    std::string name;
    std::string value;
};
using FormFields = std::vector<FormField>;

// Decodes "+" as a blank and "%XX" as one byte. A "%" without two hex digits after it makes
// the text malformed: the server answers 400 rather than guess what the client meant.
std::optional<std::string> formDecode(std::string_view text);

// Splits "a=1&b=2" into decoded fields, in their order. Empty text has no fields; an empty
// piece, a piece without "=" or a bad escape makes the whole text malformed.
std::optional<FormFields> parseFormFields(std::string_view text);

// The first field of that name, or null.
const FormField* findField(const FormFields& fields, std::string_view name);
size_t countFields(const FormFields& fields, std::string_view name);

// True for application/x-www-form-urlencoded, with or without parameters.
bool isFormContentType(std::string_view contentType);

// The query of a raw request target ("/path?query"); empty when there is none.
std::string_view queryOf(std::string_view target);

}  // namespace devserver
