#include "agent/RunAtStartup.h"

#include <QString>

#include "platform/registry/AutostartEntry.h"
#include "platform/registry/Registry.h"
#include "support/Helpers.h"

namespace {

const QString kRunValueName = QStringLiteral("미르온");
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
    const QString commandLine =
        platform::runValueCommandLine(modulePath, QStringLiteral("/AutoStart"));
    if (modulePath.isEmpty() || commandLine.isEmpty())
        return false;
    return run.setText(kRunValueName, commandLine) == platform::ERROR_SUCCESS;
}
