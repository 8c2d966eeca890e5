#pragma once

#include <QString>
#include <optional>

// Where the settings keep the member's password when the registry is not to hold it: items
// filed under the member's number. Each call says whether it worked; LastError says why not.
class CSecretStore {
public:
    virtual ~CSecretStore() = default;

    // Empty optional when nothing is filed under `account`, or when the store failed.
    virtual std::optional<QString> Lookup(const QString& account) = 0;
    virtual bool Store(const QString& account, const QString& secret) = 0;
    // True also when nothing was filed there.
    virtual bool Clear(const QString& account) = 0;
    virtual QString LastError() const = 0;
};
