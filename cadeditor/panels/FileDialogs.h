#pragma once

#include <QString>

class QWidget;

namespace cad {

// A file to open (`save` false) or to save to, chosen in Qt's file dialog, or empty when the
// member cancels. `start` is the folder (or, saving, the file) it starts at. Its texts are
// Korean to the last column, the kind of each file among them ("폴더", "DXF 도면"), which Qt's
// own translation leaves English; its columns are as wide as what they show.
QString chooseFile(QWidget* parent, const QString& title, const QString& start,
                   const QString& filter, bool save);

}  // namespace cad
