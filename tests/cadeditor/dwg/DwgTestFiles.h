#pragma once

#include <ostream>
#include <string>

#include <QString>
#include <QStringList>

namespace cad::test {

// The drawings folder of the CAD program's files (../shared/drawings/autocad from the
// project's root), or empty where it is missing.
QString drawingsFolder();

// The DWG files the bad-input tests damage: the examples, the samples and the one-entity
// drawings of each version.
QStringList dwgFiles();

std::string readBytes(const QString& path);

}  // namespace cad::test

// Test parameters print as the text they hold.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE
