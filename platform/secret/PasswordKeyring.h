#pragma once

#include <QString>
#include <optional>

namespace platform {

// The member's password in the desktop's keyring, the Secret Service (through libsecret), kept
// as one item per member filed under the member's number. Calls are synchronous D-Bus calls to
// the service; a locked keyring may make the service ask the member to unlock it.
class PasswordKeyring {
public:
    // Whether a Secret Service runs on the session bus now. Nothing is started for the
    // question: a desktop without one keeps its passwords elsewhere. When not, why not.
    static bool isAvailable(QString* why = nullptr);

    // The password filed under `mobile`: empty optional when there is none, or when the service
    // fails (then `error` says why and is otherwise cleared).
    std::optional<QString> lookup(const QString& mobile, QString* error = nullptr) const;
    // Files `password` under `mobile`, in place of what was there.
    bool store(const QString& mobile, const QString& password, QString* error = nullptr) const;
    // Removes what is filed under `mobile`; true also when there was nothing.
    bool clear(const QString& mobile, QString* error = nullptr) const;
};

}  // namespace platform
