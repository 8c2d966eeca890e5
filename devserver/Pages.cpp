/*
 * Puts title and text into a fixed UTF-8 page without escaping them, so callers must pass
 * HTML-ready text.
 */
#include "devserver/Pages.h"

namespace devserver {

std::string pageHtml(const std::string& title, const std::string& text) {
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body>\n<h1>" + title + "</h1>\n<p>" + text +
           "</p>\n<p><small>miruon-devserver</small></p>\n</body>\n</html>\n";
}

}  // namespace devserver
