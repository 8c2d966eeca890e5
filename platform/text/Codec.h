#pragma once

#include <QString>
#include <string>

namespace platform {

// The "ANSI code page" of the programs: the character set of the C library's locale for the
// calling thread (nl_langinfo(CODESET)), converted with iconv. On a normal system that is
// UTF-8. The plain C/POSIX locale, whose set is ASCII, counts as UTF-8 too, as it does for Qt
// and for glibc's C.UTF-8: a program that has not called setlocale yet would otherwise turn
// every non-ASCII character into '?'.
//
// Characters that the set cannot hold become '?' (WideCharToMultiByte's default character);
// bytes that are not valid in the set become U+FFFD. Neither conversion fails as a whole.
std::string toAnsi(const QString& text);
QString fromAnsi(const std::string& bytes);

// The set toAnsi and fromAnsi use, as iconv names it ("UTF-8", "EUC-KR", ...).
std::string ansiCodeSet();

// The same conversions with a named iconv character set. A set that iconv does not know is
// treated as UTF-8.
std::string toCodeSet(const QString& text, const std::string& codeSet);
QString fromCodeSet(const std::string& bytes, const std::string& codeSet);

}  // namespace platform
