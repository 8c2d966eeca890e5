/*
 * Reads URL-encoded forms and the parts of a request that lead to them. The text is split at "&"
 * and "=" first and each part decoded afterwards, so an escaped separator stays part of a name or
 * value. Repeated names are all kept, in order; findField takes the first and countFields lets a
 * caller notice the others.
 */
#include "devserver/FormFields.h"

#include <algorithm>
#include <cctype>

#include "platform/text/PercentEncoding.h"

namespace devserver {

std::optional<std::string> formDecode(std::string_view text) {
    return platform::percentDecode(text, true);
}

std::optional<FormFields> parseFormFields(std::string_view text) {
    FormFields fields;
    if (text.empty())
        return fields;
    size_t start = 0;
    // `<=` lets a trailing "&" be seen: for "a=1&" start becomes 4, the size, and the empty piece
    // there is refused. For "a=1" start becomes 4, past the size of 3, and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        const size_t equals = piece.find('=');
        if (piece.empty() || equals == piece.npos)
            return std::nullopt;
        auto name = formDecode(piece.substr(0, equals));
        // Only the first "=" separates: "a=b=c" gives the value "b=c". An empty value is fine, an
        // empty name is not.
        auto value = formDecode(piece.substr(equals + 1));
        if (!name || !value || name->empty())
            return std::nullopt;
        fields.push_back({std::move(*name), std::move(*value)});
        start = end + 1;
    }
    return fields;
}

const FormField* findField(const FormFields& fields, std::string_view name) {
    const auto found =
        std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
    // Points into `fields`, so it holds only while that vector is alive and unchanged.
    return found == fields.end() ? nullptr : &*found;
}

size_t countFields(const FormFields& fields, std::string_view name) {
    return size_t(
        std::count_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; }));
}

bool isFormContentType(std::string_view contentType) {
    constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    std::string_view media = contentType.substr(0, contentType.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t'))
        media.remove_suffix(1);
    // The sizes must match first, as std::equal reads as many bytes of kForm as `media` has.
    return media.size() == kForm.size() &&
           std::equal(media.begin(), media.end(), kForm.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == b; });
}

std::string_view queryOf(std::string_view target) {
    const size_t mark = target.find('?');
    return mark == target.npos ? std::string_view() : target.substr(mark + 1);
}

}  // namespace devserver
