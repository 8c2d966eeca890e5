#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace cad {

// Text of a DXF file in its code page ($DWGCODEPAGE, e.g. "ANSI_949" for Korean drawings;
// UTF-8 from AutoCAD 2007 on), with the \U+XXXX and \M+nXXXX escapes that carry characters
// the code page lacks.
class TextCodec {
public:
    explicit TextCodec(const QString& dxfCodePage = QStringLiteral("ANSI_1252"), bool utf8 = false);
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    QString decode(std::string_view bytes) const;
    // Characters the code page cannot hold are written as \U+XXXX.
    std::string encode(const QString& text) const;
    bool canEncode(const QString& text) const;

    QString dxfCodePage() const { return m_dxfCodePage; }
    bool isUtf8() const { return m_utf8; }

    // "ANSI_949" -> "CP949", as iconv names it.
    static QByteArray iconvName(const QString& dxfCodePage);

private:
    QString decodeBytes(std::string_view bytes) const;
    QString decodeEscapes(const QString& text) const;

    QString m_dxfCodePage;
    bool m_utf8 = false;
    void* m_decoder = nullptr;  // iconv_t
    void* m_encoder = nullptr;
};

}  // namespace cad
