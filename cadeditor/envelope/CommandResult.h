#pragma once

#include <QString>
#include <QStringList>

namespace cad {

// What one instruction of an envelope came to. value is the text the report carries in its
// "Result" attribute: "ok", "on"/"off" for status queries, "failed" with an error.
struct CommandResult {
    bool ok = true;
    QString value = QStringLiteral("ok");
    QString error;      // for the member, naming what failed and why
    QStringList notes;  // what the member should know of a success (parts left out)

    static CommandResult success(const QString& value = QStringLiteral("ok")) {
        return {true, value, {}, {}};
    }
    static CommandResult failure(const QString& error) {
        return {false, QStringLiteral("failed"), error, {}};
    }
};

}  // namespace cad
