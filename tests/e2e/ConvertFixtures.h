#pragma once

// Drawings for the conversion tests, and what their PDFs must hold.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fixtures {

// A small plan: a square, a circle and two texts, one of them Korean (UTF-8, AutoCAD 2007).
QString writePlan(const QString& path, const QString& label = QStringLiteral("Ground floor"));
QStringList planTexts(const QString& label = QStringLiteral("Ground floor"));

// `count` lines, circles and short texts on a grid: a drawing that takes seconds to convert.
QString writeGrid(const QString& path, int count);

// Blocks inserting one another `depth` deep, the outermost inserted in the model space.
QString writeDeeplyNested(const QString& path, int depth);

// One 64 × 64 IMAGE a picture file, for each path, side by side; the paths as stored.
QString writeWithPictures(const QString& path, const QStringList& pictures);

// A PDF without its creation dates, which are all that two conversions of one drawing may
// differ in.
QByteArray withoutDates(QByteArray pdf);

}  // namespace fixtures
