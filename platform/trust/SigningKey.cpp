#include "platform/trust/SigningKey.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/xed25519.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/files/ReadFully.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/system/SystemError.h"

namespace platform::trust {

namespace {

constexpr char kPemBegin[] = "-----BEGIN PRIVATE KEY-----";
constexpr char kPemEnd[] = "-----END PRIVATE KEY-----";
constexpr qsizetype kMaxKeyFileSize = 64 * 1024;

const CryptoPP::byte* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<const CryptoPP::byte*>(bytes.constData());
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

}  // namespace

struct SigningKey::Private {
    template <typename... Arguments>
    explicit Private(Arguments&&... arguments) : signer(std::forward<Arguments>(arguments)...) {}

    CryptoPP::ed25519Signer signer;

    const CryptoPP::ed25519PrivateKey& key() const {
        return static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    }
};

SigningKey::SigningKey(std::unique_ptr<Private> d) : m_d(std::move(d)) {}
SigningKey::SigningKey(SigningKey&&) noexcept = default;
SigningKey& SigningKey::operator=(SigningKey&&) noexcept = default;
SigningKey::~SigningKey() = default;

SigningKey SigningKey::generate() {
    CryptoPP::AutoSeededRandomPool random;
    return SigningKey(std::make_unique<Private>(random));
}

std::optional<SigningKey> SigningKey::fromPem(const QByteArray& pem) {
    const qsizetype begin = pem.indexOf(kPemBegin);
    const qsizetype end = pem.indexOf(kPemEnd);
    if (begin < 0 || end < begin)
        return std::nullopt;
    const qsizetype bodyStart = begin + qsizetype(sizeof(kPemBegin) - 1);
    const std::string body = pem.mid(bodyStart, end - bodyStart).toStdString();
    try {
        std::string der;
        CryptoPP::StringSource(body, true,
                               new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
        CryptoPP::ed25519PrivateKey key;
        CryptoPP::StringSource source(der, true);
        key.Load(source);
        return SigningKey(std::make_unique<Private>(key));
    } catch (const CryptoPP::Exception&) {
        return std::nullopt;  // not DER, or not an Ed25519 key
    }
}

std::optional<SigningKey> SigningKey::load(const QString& path, QString* error) {
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        fail(error, QStringLiteral("cannot open the key file %1: %2").arg(path, systemErrorText()));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxKeyFileSize) {
        fail(error, QStringLiteral("the key file %1 is not a key file").arg(path));
        return std::nullopt;
    }
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        fail(error, QStringLiteral("the key file %1 is open to others (mode %2); make it 0600")
                        .arg(path)
                        .arg(info.st_mode & 07777, 4, 8, QChar(u'0')));
        return std::nullopt;
    }
    QByteArray pem(qsizetype(info.st_size), Qt::Uninitialized);
    if (readFully(fd.get(), pem.data(), pem.size(), 0) != pem.size()) {
        fail(error, QStringLiteral("cannot read the key file %1").arg(path));
        return std::nullopt;
    }
    auto key = fromPem(pem);
    if (!key)
        fail(error, QStringLiteral("the key file %1 holds no Ed25519 private key").arg(path));
    return key;
}

bool SigningKey::save(const QString& path, QString* error) const {
    const QByteArray name = QFile::encodeName(path);
    const UniqueFd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid())
        return fail(error,
                    QStringLiteral("cannot make the key file %1: %2").arg(path, systemErrorText()));
    // The umask can only take bits away; make sure of the mode whatever it is.
    const bool written =
        ::fchmod(fd.get(), 0600) == 0 &&
        writeFully(toPem(), [&](const char* data, size_t size,
                                qsizetype) { return ::write(fd.get(), data, size); }) &&
        ::fsync(fd.get()) == 0;
    if (!written) {
        const QString reason = systemErrorText();
        ::unlink(name.constData());
        return fail(error, QStringLiteral("cannot write the key file %1: %2").arg(path, reason));
    }
    return true;
}

QByteArray SigningKey::toPem() const {
    std::string der;
    CryptoPP::StringSink sink(der);
    m_d->key().Save(sink);
    std::string body;
    CryptoPP::StringSource(der, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(body), true, 64));
    return QByteArray(kPemBegin) + '\n' + QByteArray::fromStdString(body) + kPemEnd + '\n';
}

QByteArray SigningKey::publicKey() const {
    return QByteArray(reinterpret_cast<const char*>(m_d->key().GetPublicKeyBytePtr()),
                      CryptoPP::ed25519PrivateKey::PUBLIC_KEYLENGTH);
}

QByteArray SigningKey::sign(const QByteArray& message) const {
    QByteArray signature(CryptoPP::ed25519PrivateKey::SIGNATURE_LENGTH, Qt::Uninitialized);
    CryptoPP::AutoSeededRandomPool random;  // Ed25519 is deterministic; the interface wants one
    m_d->signer.SignMessage(random, bytesOf(message), size_t(message.size()),
                            reinterpret_cast<CryptoPP::byte*>(signature.data()));
    return signature;
}

}  // namespace platform::trust
