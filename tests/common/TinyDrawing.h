#pragma once

#include <QByteArray>
#include <QString>

#include "tests/common/TestEnvironment.h"

namespace testenv {

// The smallest drawing the viewer's tests open: one line on layer 0 from 0,0 to 10,10.
inline const QByteArray kTinyDrawing =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n";

// The tiny drawing written as `name` in the test's drawings folder; returns its path.
inline QString drawing(const QString& name) {
    const QString path = root() + QStringLiteral("/drawings/") + name;
    writeFile(path, kTinyDrawing);
    return path;
}

}  // namespace testenv
