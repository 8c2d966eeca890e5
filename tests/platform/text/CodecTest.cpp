/*
 * Checks the conversion of Qt strings to and from bytes, in the locale's code set and in named
 * ones. Expectations are exact bytes or round trips. Input that cannot be converted becomes U+FFFD
 * when decoding and '?' when encoding.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include "platform/text/Codec.h"

using namespace platform;

TEST(Codec, TheDefaultLocaleConvertsAsUtf8) {
    // A test process has not called setlocale: the C locale, which counts as UTF-8.
    EXPECT_EQ(ansiCodeSet(), "UTF-8");
    const QString korean = QString::fromUtf8("미르온 App.log");
    EXPECT_EQ(toAnsi(korean), std::string("\xEB\xAF\xB8\xEB\xA5\xB4\xEC\x98\xA8 App.log"));
    EXPECT_EQ(fromAnsi(toAnsi(korean)), korean);
    // The literals are split because a hex escape takes every hex digit that follows: "\xFFb"
    // would be read as the single value 0xFFB.
    EXPECT_EQ(fromAnsi(std::string("a\xFF"
                                   "b")),
              QString::fromUtf8("a\xEF\xBF\xBD"
                                "b"));
    EXPECT_EQ(toAnsi(QString()), std::string());

    // setlocale acts on the whole process, so the test goes back to "C" at its end.
    ASSERT_NE(::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_EQ(ansiCodeSet(), "UTF-8");
    EXPECT_EQ(fromAnsi(toAnsi(korean)), korean);
    ::setlocale(LC_ALL, "C");
}

TEST(Codec, OtherCodeSetsConvertAndReplaceWhatTheyCannotHold) {
    const QString korean = QString::fromUtf8("미르온");
    const std::string eucKr("\xB9\xCC\xB8\xA3\xBF\xC2");
    EXPECT_EQ(toCodeSet(korean, "CP949"), eucKr);
    EXPECT_EQ(fromCodeSet(eucKr, "CP949"), korean);

    // 'é' fits as E9, while '미' and '€' become one '?' each, not one per UTF-8 byte.
    EXPECT_EQ(toCodeSet(QString::fromUtf8("é미€x"), "ISO-8859-1"), std::string("\xE9??x"));
    EXPECT_EQ(fromCodeSet(std::string("\xE9"), "ISO-8859-1"), QString::fromUtf8("é"));

    // A byte that no character starts with, and a lead byte cut off by the end.
    EXPECT_EQ(fromCodeSet(std::string("\xFF"
                                      "a\xB9"),
                          "CP949"),
              QString::fromUtf8("\xEF\xBF\xBD"
                                "a\xEF\xBF\xBD"));
    EXPECT_EQ(toCodeSet(QString(QChar(0xD800)) + "a", "CP949"), std::string("?a"))
        << "a lone surrogate";
    EXPECT_EQ(toCodeSet(QString::fromUtf8("😀"), "ISO-8859-1"), std::string("?"))
        << "one character outside the basic plane becomes one '?'";
    EXPECT_EQ(toCodeSet(korean, "NO-SUCH-SET"), korean.toStdString()) << "an unknown set is UTF-8";

    // Each character takes two bytes in CP949, 40000 in all, so a pair split at a buffer's edge
    // would show.
    const QString longText(20000, QChar(0xBBF8));  // 미, far beyond one conversion buffer
    EXPECT_EQ(fromCodeSet(toCodeSet(longText, "CP949"), "CP949"), longText);
}
