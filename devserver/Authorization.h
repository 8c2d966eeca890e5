#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// The token of an "Authorization: Bearer <token>" header (the scheme in any case); null for a
// missing header, another scheme, or credentials that are not one token68 word.
std::optional<std::string> bearerToken(std::string_view header);

// What a request record may show of the header: "Basic", "Bearer" or "Digest", "other" for
// anything else, empty without one. Never the credentials, nor a first word that might be them.
std::string authorizationScheme(std::string_view header);

}  // namespace devserver
