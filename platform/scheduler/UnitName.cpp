/*
 * Turns a task name into the name of a systemd service unit by escaping its UTF-8 bytes one at a
 * time.
 */
#include "platform/scheduler/UnitName.h"

namespace platform {

namespace {

bool keptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_' || c == '.';
}

}  // namespace

QString escapeUnitName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    QString out;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '/') {
            out += u'-';
        } else if (keptAsIs(c) && !(i == 0 && c == '.')) {
            out += QLatin1Char(c);
        } else {
            // Two lower-case hex digits per byte: "-" becomes "\x2d" and "é" becomes "\xc3\xa9".
            // The cast to uchar keeps bytes from 0x80 up from being sign-extended.
            out += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString taskUnitName(const QString& taskName) {
    return escapeUnitName(taskName) + QStringLiteral(".service");
}

}  // namespace platform
