#pragma once

#include <QDateTime>
#include <QString>

namespace cad {

// Qt's PDF writer cannot set the document's author, so the information dictionary is
// replaced by an incremental update appended to the file (a new Info object, an xref
// section for it and a trailer pointing back at the previous one). The creation date is the
// one given, also where Qt's writer put the moment it wrote the file, so a drawing converted
// twice gives the same bytes.
bool setPdfInformation(const QString& path, const QString& title, const QString& author,
                       const QString& creator, const QDateTime& created);

}  // namespace cad
