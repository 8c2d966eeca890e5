#pragma once

#include <string>

namespace devserver {

// A small HTML page standing in for one of the service's pages the programs open in a browser.
std::string pageHtml(const std::string& title, const std::string& text);

}  // namespace devserver
