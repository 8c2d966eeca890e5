#include "agent/RunAtStartup.h"

#include <QString>

#include "platform/registry/AutostartEntry.h"
#include "platform/registry/Registry.h"
#include "support/Helpers.h"

namespace {

const QString kRunValueName = QStringLiteral("미르온");
// The value data's room, its terminating zero included. A longer command line would be cut
// and start some other path, so it is not written at all.
constexpr qsizetype kMaxCommandLine = 260;

// The program path in quotes, then the switch. A double quote, which a Windows path never
// holds, is written twice inside the quotes, as the autostart mirror reads it.
QString commandLineFor(const QString& programPath) {
    QString quoted = programPath;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + QStringLiteral("\" /AutoStart");
}

}  // namespace

bool SetRunAtStartup(bool enable) {
    platform::RegKey run;
    if (run.open(QString::fromLatin1(platform::kRunKeyPath),
                 platform::KEY_READ | platform::KEY_WRITE) != platform::ERROR_SUCCESS) {
        return false;
    }
    if (!enable)
        return run.deleteValue(kRunValueName) == platform::ERROR_SUCCESS;

    const QString modulePath = GetModulePath();
    const QString commandLine = commandLineFor(modulePath);
    if (modulePath.isEmpty() || commandLine.size() + 1 > kMaxCommandLine)
        return false;
    return run.setText(kRunValueName, commandLine) == platform::ERROR_SUCCESS;
}
