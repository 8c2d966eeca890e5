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
void writeFile(const QString& path, const QByteArray& bytes);

// Polls `condition` until it holds, for at most `limitMs`; whether it held.
bool eventually(const std::function<bool()>& condition, int limitMs = 10000);

}  // namespace testenv
