/*
 * Turns the bytes of a DXF file into QString and back through two iconv handles, which the
 * constructor opens and the destructor closes. Decoding has two steps: the bytes go through the
 * code page first, then the escapes in the resulting text are replaced. Encoding goes one UTF-16
 * unit at a time and writes an escape where the code page has no such character. The const methods
 * share the handles and reset their conversion state before use, so one codec must not serve two
 * threads at once.
 */
#include "cadeditor/formats/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace cad {

namespace {

// iconv_open reports failure with this value, not with null.
const iconv_t kNoIconv = (iconv_t)(-1);

bool isAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

// Converts to UTF-8 and from there to QString. ok stays false when there is no handle or the
// output buffer is too small, and the caller then picks its own fallback; bad bytes alone do not
// make it false.
QString convert(iconv_t cd, std::string_view bytes, bool& ok) {
    ok = false;
    if (cd == kNoIconv)
        return {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> out(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    QString result;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                return {};
            // An invalid or cut sequence: keep what came before, show the byte as U+FFFD.
            result += QString::fromUtf8(out.data(), outPtr - out.data());
            result += QChar(0xFFFD);
            outPtr = out.data();
            outLeft = out.size();
            // Skips only the one byte, since the next may begin a good character.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    result += QString::fromUtf8(out.data(), outPtr - out.data());
    ok = true;
    return result;
}

// The code pages that \M+n names.
const char* multibyteCodePage(int n) {
    // A page outside 1 to 5, or the -1 that digitValue() gives for a non-digit, yields null, which
    // leaves the escape as plain text.
    switch (n) {
        case 1:
            return "CP932";
        case 2:
            return "CP950";
        case 3:
            return "CP949";
        case 4:
            return "JOHAB";
        case 5:
            return "CP936";
        default:
            return nullptr;
    }
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

// The page number is passed on unchecked, so DOS850 becomes CP850; one that iconv does not know is
// caught when the constructor opens it.
QByteArray TextCodec::iconvName(const QString& dxfCodePage) {
    const QString upper = dxfCodePage.trimmed().toUpper();
    if (upper == QLatin1String("UTF-8") || upper == QLatin1String("UTF8"))
        return "UTF-8";
    if (upper.startsWith(QLatin1String("ANSI_")))
        return "CP" + upper.mid(5).toLatin1();
    if (upper.startsWith(QLatin1String("DOS")))
        return "CP" + upper.mid(3).toLatin1();
    if (upper == QLatin1String("BIG5"))
        return "BIG5";
    if (upper == QLatin1String("GB2312"))
        return "GB2312";
    if (upper == QLatin1String("KSC5601"))
        return "CP949";
    return "CP1252";
}

TextCodec::TextCodec(const QString& dxfCodePage, bool utf8)
    : m_dxfCodePage(dxfCodePage.isEmpty() ? QStringLiteral("ANSI_1252") : dxfCodePage),
      m_utf8(utf8) {
    // m_dxfCodePage keeps the name as given even when iconv refuses it and CP1252 is used instead.
    const QByteArray name = utf8 ? QByteArray("UTF-8") : iconvName(m_dxfCodePage);
    m_decoder = iconv_open("UTF-8", name.constData());
    if (m_decoder == kNoIconv)
        m_decoder = iconv_open("UTF-8", "CP1252");
    m_encoder = iconv_open(name.constData(), "UTF-8");
    if (m_encoder == kNoIconv)
        m_encoder = iconv_open("CP1252", "UTF-8");
}

TextCodec::~TextCodec() {
    if (m_decoder != kNoIconv)
        iconv_close(static_cast<iconv_t>(m_decoder));
    if (m_encoder != kNoIconv)
        iconv_close(static_cast<iconv_t>(m_encoder));
}

// Latin-1 is the last resort when convert() fails, since it maps each byte to some character and
// loses none.
QString TextCodec::decodeBytes(std::string_view bytes) const {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (m_utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    bool ok = false;
    QString text = convert(static_cast<iconv_t>(m_decoder), bytes, ok);
    return ok ? text : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString TextCodec::decode(std::string_view bytes) const {
    QString text = decodeBytes(bytes);
    // A quick way out only: in CP932 a 0x5C byte can be the second half of a character, as in 95
    // 5C, so the escapes themselves are looked for in the decoded text.
    if (bytes.find('\\') == std::string_view::npos)
        return text;
    if (text.contains(QLatin1String("\\U+"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("\\M+"), Qt::CaseInsensitive))
        return decodeEscapes(text);
    return text;
}

// A malformed escape falls through to the last line of the loop, which copies just its backslash;
// the characters after it are then copied in turn as ordinary text.
QString TextCodec::decodeEscapes(const QString& text) const {
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('\\') && i + 6 < n + 0 && text[i + 2] == QLatin1Char('+')) {
            const QChar kind = text[i + 1].toUpper();
            if (kind == QLatin1Char('U') && i + 6 < n + 1) {
                int value = 0;
                bool ok = i + 7 <= n;
                for (int k = 0; ok && k < 4; ++k) {
                    const int h = hexValue(text[i + 3 + k]);
                    ok = h >= 0;
                    value = value * 16 + h;
                }
                if (ok) {
                    // One escape carries one UTF-16 unit: \U+AC00 gives 0xAC00, and a character
                    // beyond U+FFFF comes as two escapes in a row whose surrogates join up in out.
                    out += QChar(static_cast<char16_t>(value));
                    i += 6;
                    continue;
                }
            } else if (kind == QLatin1Char('M') && i + 8 <= n) {
                const int page = text[i + 3].digitValue();
                int value = 0;
                bool ok = multibyteCodePage(page) != nullptr;
                for (int k = 0; ok && k < 4; ++k) {
                    const int h = hexValue(text[i + 4 + k]);
                    ok = h >= 0;
                    value = value * 16 + h;
                }
                if (ok) {
                    // The four digits are a double-byte character, lead byte first: \M+182A0 is
                    // page 1, CP932, with bytes 82 A0, the hiragana U+3042.
                    const char bytes[2] = {static_cast<char>(value >> 8),
                                           static_cast<char>(value & 0xFF)};
                    // The escape names its own page, whatever the codec's is, so it needs its own
                    // handle. convert() copes with a failed open, but iconv_close must not be
                    // given one.
                    iconv_t cd = iconv_open("UTF-8", multibyteCodePage(page));
                    bool converted = false;
                    const QString c = convert(cd, std::string_view(bytes, 2), converted);
                    if (cd != kNoIconv)
                        iconv_close(cd);
                    if (converted) {
                        out += c;
                        i += 7;
                        continue;
                    }
                }
            }
        }
        out += text[i];
    }
    return out;
}

// Encodes the text as a trial and looks for the escape that encode() writes, so it costs as much
// as encoding.
bool TextCodec::canEncode(const QString& text) const {
    return !QString::fromStdString(encode(text)).contains(QLatin1String("\\U+")) ||
           text.contains(QLatin1String("\\U+"));
}

std::string TextCodec::encode(const QString& text) const {
    std::string out;
    out.reserve(text.size());
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(std::string_view(utf8.constData(), utf8.size())))
        return std::string(utf8.constData(), utf8.size());
    const bool canIconv = m_encoder != kNoIconv;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            out += static_cast<char>(c.unicode());
            continue;
        }
        if (m_utf8) {
            const QByteArray b = QString(c).toUtf8();
            out.append(b.constData(), b.size());
            continue;
        }
        bool written = false;
        // A lone surrogate is not valid input for iconv, so each half of a pair goes to the escape
        // below: U+1F600 is written as \U+D83D\U+DE00.
        if (canIconv && !c.isSurrogate()) {
            QByteArray in = QString(c).toUtf8();
            char buffer[16];
            char* inPtr = in.data();
            size_t inLeft = in.size();
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            iconv_t cd = static_cast<iconv_t>(m_encoder);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                inLeft == 0) {
                out.append(buffer, outPtr - buffer);
                written = true;
            }
        }
        if (!written) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c.unicode()));
            out += escape;
        }
    }
    return out;
}

}  // namespace cad
