#pragma once

#include <QString>

namespace setup {

// What a failed write of `path` with errno `error` means to the member, and what to do.
QString writeFailureText(int error, const QString& path);
// The same in Korean, for the window.
QString writeFailureShown(int error, const QString& path);

}  // namespace setup
