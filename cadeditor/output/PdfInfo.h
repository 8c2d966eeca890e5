#pragma once

#include <QString>

namespace cad {

// Qt's PDF writer cannot set the document's author, so the information dictionary is
// replaced by an incremental update appended to the file (a new Info object, an xref
// section for it and a trailer pointing back at the previous one).
bool setPdfInformation(const QString& path, const QString& title, const QString& author,
                       const QString& creator);

}  // namespace cad
