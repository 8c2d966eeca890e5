/*
 * Converts between QString and bytes in a named code set, with UTF-8 as the form in between. Qt
 * alone handles UTF-8; other code sets go through Converter, which owns one iconv descriptor.
 * Input that cannot be converted is replaced and skipped, not reported, and a code set that iconv
 * does not know is treated as UTF-8.
 */
#include "platform/text/Codec.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>

#include <QByteArray>
#include <memory>

namespace platform {

namespace {

bool isUtf8(const std::string& codeSet) {
    return codeSet == "UTF-8" || codeSet == "utf-8" || codeSet == "UTF8" || codeSet == "utf8";
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : m_cd(::iconv_open(to.c_str(), from.c_str())) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid())
            ::iconv_close(m_cd);
    }
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts everything; at each input sequence that cannot be converted, `replacement` is
    // written and the input moves on by `skip(rest)` bytes.
    std::string convert(const char* data, size_t size, const std::string& replacement,
                        size_t (*skip)(const char*, size_t)) {
        std::string out;
        char buffer[4096];
        char* in = const_cast<char*>(data);
        size_t left = size;
        while (left > 0) {
            char* o = buffer;
            size_t room = sizeof buffer;
            const size_t result = ::iconv(m_cd, &in, &left, &o, &room);
            out.append(buffer, size_t(o - buffer));
            if (result != size_t(-1))
                continue;
            // The buffer is full. Its content is already in `out`, and `in` and `left` stand at
            // the first unconverted byte, so the next round simply goes on.
            if (errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            out += replacement;
            // At least one byte, so that the loop ends, and at most `left`, which would otherwise
            // wrap below zero.
            const size_t n = qMax<size_t>(1, qMin(left, skip(in, left)));
            in += n;
            left -= n;
        }
        char* o = buffer;
        size_t room = sizeof buffer;
        ::iconv(m_cd, nullptr, nullptr, &o, &room);  // the final shift sequence, if any
        out.append(buffer, size_t(o - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

// The length of the UTF-8 sequence that starts at `p` (the input of toCodeSet is valid UTF-8).
size_t utf8SequenceLength(const char* p, size_t) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    return 4;
}

// The bytes given to fromCodeSet may be malformed, so the conversion tries again at the very next
// byte.
size_t oneByte(const char*, size_t) {
    return 1;
}

}  // namespace

std::string ansiCodeSet() {
    const char* codeSet = ::nl_langinfo(CODESET);
    const std::string name = codeSet ? codeSet : "";
    // These names stand for plain ASCII, as in the C locale. UTF-8 keeps ASCII bytes unchanged and
    // can hold all other characters too.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII")
        return "UTF-8";
    return name;
}

std::string toCodeSet(const QString& text, const std::string& codeSet) {
    const QByteArray utf8 = text.toUtf8();  // lone surrogates are already replaced here
    if (!isUtf8(codeSet)) {
        Converter converter(codeSet, "UTF-8");
        if (converter.valid())
            return converter.convert(utf8.constData(), size_t(utf8.size()), "?",
                                     &utf8SequenceLength);
    }
    return utf8.toStdString();
}

QString fromCodeSet(const std::string& bytes, const std::string& codeSet) {
    if (!isUtf8(codeSet)) {
        Converter converter("UTF-8", codeSet);
        // The replacement bytes are U+FFFD in UTF-8.
        if (converter.valid())
            return QString::fromStdString(
                converter.convert(bytes.data(), bytes.size(), "\xEF\xBF\xBD", &oneByte));
    }
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string toAnsi(const QString& text) {
    return toCodeSet(text, ansiCodeSet());
}

QString fromAnsi(const std::string& bytes) {
    return fromCodeSet(bytes, ansiCodeSet());
}

}  // namespace platform
