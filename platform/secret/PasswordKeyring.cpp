// libsecret before Qt: glib's headers use the words Qt makes keywords.
#include <dlfcn.h>
#include <libsecret/secret.h>

#include "platform/secret/PasswordKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstring>
#include <optional>

namespace platform {

namespace {

const char kSecretServiceName[] = "org.freedesktop.secrets";
const char kMobileAttribute[] = "mobile";

const SecretSchema* passwordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema made;
        std::memset(&made, 0, sizeof made);
        made.name = "com.orvelle.Miruon.Password";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0].name = kMobileAttribute;
        made.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return made;
    }();
    return &schema;
}

// The library is loaded when a Secret Service runs, not before: libsecret brings GIO and its
// own dependencies, some megabytes of mapped pages that an agent without a keyring would carry
// all day for nothing.
struct Libsecret {
    using Lookup = gchar* (*)(const SecretSchema*, GCancellable*, GError**, ...);
    using Store = gboolean (*)(const SecretSchema*, const gchar*, const gchar*, const gchar*,
                               GCancellable*, GError**, ...);
    using Clear = gboolean (*)(const SecretSchema*, GCancellable*, GError**, ...);
    using Free = void (*)(gchar*);
    Lookup lookup = nullptr;
    Store store = nullptr;
    Clear clear = nullptr;
    Free free = nullptr;
};

template <typename Function>
Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(::dlsym(library, name));
}

// Null, with `why`, when it cannot be loaded.
const Libsecret* libsecret(QString* why = nullptr) {
    static QString failure;
    static const std::optional<Libsecret> loaded = []() -> std::optional<Libsecret> {
        void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = QStringLiteral("the keyring's library cannot be loaded (%1)")
                          .arg(QString::fromLocal8Bit(::dlerror()));
            return std::nullopt;
        }
        const Libsecret functions{symbol<Libsecret::Lookup>(library, "secret_password_lookup_sync"),
                                  symbol<Libsecret::Store>(library, "secret_password_store_sync"),
                                  symbol<Libsecret::Clear>(library, "secret_password_clear_sync"),
                                  symbol<Libsecret::Free>(library, "secret_password_free")};
        if (!functions.lookup || !functions.store || !functions.clear || !functions.free) {
            failure = QStringLiteral("the keyring's library lacks its password functions");
            return std::nullopt;
        }
        return functions;
    }();
    if (!loaded && why)
        *why = failure;
    return loaded ? &*loaded : nullptr;
}

// Takes the error over: its text goes to `error`, the error itself is freed.
bool succeeded(GError* failure, QString* error) {
    if (error)
        *error = failure ? QString::fromUtf8(failure->message) : QString();
    if (!failure)
        return true;
    g_error_free(failure);
    return false;
}

}  // namespace

bool PasswordKeyring::isAvailable(QString* why) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (why)
            *why = QStringLiteral("there is no session bus");
        return false;
    }
    const QDBusConnectionInterface* names = bus.interface();
    if (!names || !names->isServiceRegistered(QString::fromLatin1(kSecretServiceName)).value()) {
        if (why)
            *why = QStringLiteral("no Secret Service runs on the session bus");
        return false;
    }
    return libsecret(why) != nullptr;
}

std::optional<QString> PasswordKeyring::lookup(const QString& mobile, QString* error) const {
    const Libsecret* library = libsecret(error);
    if (!library)
        return std::nullopt;
    GError* failure = nullptr;
    gchar* found = library->lookup(passwordSchema(), nullptr, &failure, kMobileAttribute,
                                   mobile.toUtf8().constData(), nullptr);
    if (!succeeded(failure, error) || !found)
        return std::nullopt;
    const QString password = QString::fromUtf8(found);
    library->free(found);
    return password;
}

bool PasswordKeyring::store(const QString& mobile, const QString& password, QString* error) const {
    const Libsecret* library = libsecret(error);
    if (!library)
        return false;
    GError* failure = nullptr;
    const QByteArray label = QStringLiteral("미르온 (%1)").arg(mobile).toUtf8();
    library->store(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                   password.toUtf8().constData(), nullptr, &failure, kMobileAttribute,
                   mobile.toUtf8().constData(), nullptr);
    return succeeded(failure, error);
}

bool PasswordKeyring::clear(const QString& mobile, QString* error) const {
    const Libsecret* library = libsecret(error);
    if (!library)
        return false;
    GError* failure = nullptr;
    library->clear(passwordSchema(), nullptr, &failure, kMobileAttribute,
                   mobile.toUtf8().constData(), nullptr);
    return succeeded(failure, error);
}

}  // namespace platform
