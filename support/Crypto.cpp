#include "support/Crypto.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include "platform/text/Codec.h"

namespace {

using Bytes = const CryptoPP::byte*;

Bytes bytesOf(const std::string& text) {
    return reinterpret_cast<Bytes>(text.data());
}

}  // namespace

CCrypto::CCrypto()
    : CCrypto(QStringLiteral(ORVELLE_PASSWORD_KEY_TEXT), QStringLiteral(ORVELLE_PASSWORD_IV_TEXT)) {
}

CCrypto::CCrypto(const QString& keyText, const QString& ivText)
    : m_key(platform::toAnsi(keyText)), m_iv(platform::toAnsi(ivText)) {}

QString CCrypto::Encrypt(const QString& plain) const {
    if (plain.isEmpty())
        return QString();
    std::string cipher;
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption aes;
        aes.SetKeyWithIV(bytesOf(m_key), m_key.size(), bytesOf(m_iv), m_iv.size());
        // The filters own what they are handed.
        CryptoPP::StringSource source(
            platform::toAnsi(plain), true,
            new CryptoPP::StreamTransformationFilter(
                aes, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(cipher), false)));
    } catch (const CryptoPP::Exception&) {
    }
    return platform::fromAnsi(cipher);
}

QString CCrypto::Decrypt(const QString& cipher) const {
    if (cipher.isEmpty())
        return QString();
    std::string plain;
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption aes;
        aes.SetKeyWithIV(bytesOf(m_key), m_key.size(), bytesOf(m_iv), m_iv.size());
        CryptoPP::StringSource source(
            platform::toAnsi(cipher), true,
            new CryptoPP::Base64Decoder(
                new CryptoPP::StreamTransformationFilter(aes, new CryptoPP::StringSink(plain))));
    } catch (const CryptoPP::Exception&) {
    }
    return platform::fromAnsi(plain);
}
