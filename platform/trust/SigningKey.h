#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace platform::trust {

// An Ed25519 private key. Its file is PKCS #8 in PEM ("BEGIN PRIVATE KEY"), the form that
// `openssl genpkey -algorithm ed25519` writes, so keys can be made and inspected with OpenSSL.
class SigningKey {
public:
    SigningKey(SigningKey&&) noexcept;
    SigningKey& operator=(SigningKey&&) noexcept;
    ~SigningKey();

    // A new random key.
    static SigningKey generate();

    // The key of a PEM text; null when the text holds no Ed25519 private key.
    static std::optional<SigningKey> fromPem(const QByteArray& pem);

    // Reads a key file. Refused, like ssh does, when the file is open to the group or others:
    // a private key readable by others has to be taken as known.
    static std::optional<SigningKey> load(const QString& path, QString* error = nullptr);

    // Writes a new key file of mode 0600; never replaces an existing file, as losing a
    // publisher's key cannot be undone.
    bool save(const QString& path, QString* error = nullptr) const;

    QByteArray toPem() const;
    QByteArray publicKey() const;                      // 32 bytes
    QByteArray sign(const QByteArray& message) const;  // 64 bytes

private:
    struct Private;
    explicit SigningKey(std::unique_ptr<Private> d);

    std::unique_ptr<Private> m_d;
};

}  // namespace platform::trust
