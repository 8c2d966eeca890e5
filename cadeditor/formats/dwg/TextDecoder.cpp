/*
 * Converts DWG strings to UTF-8. The constructor turns the drawing's code page number into an
 * iconv converter, which fromCodePage uses for 8-bit text and the destructor closes; fromUtf16
 * needs no converter. Both append to the caller's string without clearing it, and put U+FFFD in
 * place of input they cannot convert.
 */
#include "cadeditor/formats/dwg/TextDecoder.h"

#include <iconv.h>

#include <QString>

#include "cadeditor/formats/TextCodec.h"

namespace cad::dwg {

namespace {

// The code pages by their number in the DWG file header.
constexpr std::string_view kCodePages[] = {
    "",          "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5",
    "ISO8859-6", "ISO8859-7", "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",
    "DOS855",    "DOS857",    "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",
    "DOS869",    "DOS932",    "MACINTOSH", "BIG5",      "KSC5601",   "JOHAB",     "DOS866",
    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253", "ANSI_1254", "ANSI_1255",
    "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",  "ANSI_949",  "ANSI_950",
    "ANSI_1361", "ANSI_1200", "ANSI_1258",
};

// Translates DXF spellings to iconv ones, such as DOS437 to CP437 and ISO8859-1 to ISO-8859-1.
// Names matching no rule pass through unchanged.
QByteArray iconvNameOf(std::string_view dxf) {
    const QString name = QString::fromLatin1(dxf.data(), static_cast<qsizetype>(dxf.size()));
    if (name.startsWith(QLatin1String("ANSI_")))
        return TextCodec::iconvName(name);
    if (name.startsWith(QLatin1String("DOS")))
        return "CP" + name.mid(3).toLatin1();
    if (name == QLatin1String("KSC5601"))
        return "CP949";
    if (name == QLatin1String("MACINTOSH"))
        return "MACINTOSH";
    if (name.startsWith(QLatin1String("ISO8859-")))
        return "ISO-8859-" + name.mid(8).toLatin1();
    return name.toLatin1();
}

}  // namespace

// Page 0 and numbers outside the table give ANSI_1252, so the empty first entry is never returned.
std::string_view TextDecoder::dxfName(int page) {
    if (page <= 0 || page >= int(std::size(kCodePages)))
        return "ANSI_1252";
    return kCodePages[page];
}

TextDecoder::TextDecoder(int page) {
    const QByteArray name = iconvNameOf(dxfName(page));
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        cd = iconv_open("UTF-8", "CP1252");
    // iconv_open reports failure as -1, not null; storing null lets the other methods use a plain
    // test.
    m_iconv = cd == iconv_t(-1) ? nullptr : cd;
}

TextDecoder::~TextDecoder() {
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

void TextDecoder::appendUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        // Example for the three-byte case above: U+20AC becomes E2 82 AC.
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

void TextDecoder::fromUtf16(const uint16_t* units, size_t count, std::string& out) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            // A surrogate pair forms one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. Unpaired halves become U+FFFD.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(c, out);
    }
}

void TextDecoder::fromCodePage(const uint8_t* bytes, size_t size, std::string& out) {
    size_t ascii = 0;
    while (ascii < size && bytes[ascii] < 0x80)
        ++ascii;
    out.append(reinterpret_cast<const char*>(bytes), ascii);
    if (ascii == size)
        return;
    bytes += ascii;
    size -= ascii;
    if (!m_iconv) {
        // Without a converter each byte is taken as the code point of the same number, so E9
        // becomes U+00E9.
        for (size_t i = 0; i < size; ++i)
            appendUtf8(bytes[i], out);
        return;
    }
    auto cd = static_cast<iconv_t>(m_iconv);
    // Resets the shift state, which an earlier string may have left behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = size;
    while (inLeft) {
        char buf[512];
        char* o = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buf, size_t(o - buf));
        // E2BIG only means buf is full; the next pass continues from the advanced input. Other
        // errors consume one byte, so the loop always ends.
        if (r == size_t(-1) && errno != E2BIG) {
            // A byte the page lacks: keep it visible and go on after it.
            appendUtf8(0xFFFD, out);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace cad::dwg
