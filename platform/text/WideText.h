#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace platform {

// Wide (UTF-16LE) texts as bytes, the way WM_COPYDATA records carry them: two bytes per code
// unit, no terminating zero. Code units are copied as they are, so any QString comes back
// unchanged; an odd last byte of a record is not part of any character and is dropped.
inline QByteArray toWideBytes(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

inline QString fromWideBytes(const QByteArray& bytes) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    return text;
}

}  // namespace platform
