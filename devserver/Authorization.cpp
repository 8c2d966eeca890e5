/*
 * Reads the HTTP Authorization header in two ways: bearerToken() extracts a well-formed token, and
 * authorizationScheme() gives a label fit for a record. Both split off the first word with
 * schemeOf() and compare it without regard to case.
 */
#include "devserver/Authorization.h"

#include <algorithm>
#include <cctype>

namespace devserver {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 7235's token68: letters, digits and -._~+/, then any "=" padding.
bool isToken68(std::string_view text) {
    // Finds the last character before the padding: "ab==" has its first two characters checked,
    // "a=b" fails on the inner "=", and "==" has no body at all.
    const size_t body = text.find_last_not_of('=');
    if (text.empty() || body == std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.begin() + body + 1, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("-._~+/").find(c) != std::string_view::npos;
    });
}

std::string_view schemeOf(std::string_view header) {
    return header.substr(0, header.find(' '));
}

}  // namespace

std::optional<std::string> bearerToken(std::string_view header) {
    if (!equalsIgnoringCase(schemeOf(header), "Bearer") || header.size() <= 7)
        return std::nullopt;
    // Seven characters are "Bearer" and one blank; further blanks are skipped, so two of them
    // before the token are accepted.
    std::string_view credentials = header.substr(7);
    while (credentials.starts_with(' '))
        credentials.remove_prefix(1);
    if (!isToken68(credentials))
        return std::nullopt;
    return std::string(credentials);
}

std::string authorizationScheme(std::string_view header) {
    if (header.empty())
        return {};
    const std::string_view scheme = schemeOf(header);
    for (const char* known : {"Basic", "Bearer", "Digest"}) {
        // Returns the spelling from the list, so "bEARER" is recorded as "Bearer".
        if (equalsIgnoringCase(scheme, known))
            return known;
    }
    return "other";
}

}  // namespace devserver
