#pragma once

#include <QString>

namespace setup {

// Appends a dated line to MiruonSetup.log in `folder`, where the member and the support find
// what a silent run did. Failures are silent: the outcome is also the exit code.
void appendSetupLog(const QString& folder, const QString& line);

}  // namespace setup
