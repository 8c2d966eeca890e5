#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace testenv {

// The folder made for this test process; HOME and the XDG folders lie below it.
QString root();

QByteArray readFile(const QString& path);
// The process's resident memory in KiB (/proc/self/statm).
long residentKiB();
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace testenv
