#pragma once

#include <QIcon>
#include <QStringList>

namespace Ux {

// An icon of picture files that reads them only when it is first drawn or asked about: a
// window that never shows never holds its icon's pixels.
QIcon DeferredIcon(const QStringList& files);

}  // namespace Ux
