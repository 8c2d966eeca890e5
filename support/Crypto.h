#pragma once

#include <QString>
#include <string>

// The cipher of the stored password: AES-256 in CBC mode from a fixed vector, PKCS #7
// padding, and the cipher bytes as Base64 on one line. The key and the vector are the bytes
// of two build settings; an installation keeps them for as long as stored passwords are to
// be read. Because the vector is fixed, one password always gives one cipher text.
//
// A plain object rather than a process-wide one: every user makes its own for one use, and
// tests make them with other keys.
//
// Failures of the cipher library are caught: the result is what was produced before the
// failure, so a cipher text that does not decrypt gives an empty or shortened password.
class CCrypto {
public:
    CCrypto();
    CCrypto(const QString& keyText, const QString& ivText);
    virtual ~CCrypto() = default;

    QString Encrypt(const QString& plain) const;
    QString Decrypt(const QString& cipher) const;

private:
    std::string m_key;
    std::string m_iv;
};
