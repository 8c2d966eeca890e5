#include "updater/AgentRestart.h"

#include "platform/ipc/NamedMutex.h"
#include "platform/shell/Shell.h"
#include "support/AgentInstance.h"
#include "support/VersionCheck.h"
#include "support/log/Logger.h"

namespace {

bool IsAgentRunning() {
    const platform::NamedMutex agent(kAgentMutexName);
    return agent.alreadyExisted();
}

}  // namespace

void StartAgentAgain() {
    if (IsAgentRunning() || !IsAgentProgramPresent())
        return;
    // By its path, as the desktop starts it: the agent writes its own path into the Run value.
    if (platform::startProgram(GetAgentProgramPath(), {u'/' + kNoUpdateCheckSwitch})) {
        Ux::CLogger::Instance().Log(Ux::LOG_INFO,
                                    "Auto Update: nothing was installed; the agent runs again");
    } else {
        Ux::CLogger::Instance().Log(Ux::LOG_WARNING,
                                    "Auto Update: nothing was installed, and the agent %ls "
                                    "could not be started again",
                                    qUtf16Printable(GetAgentProgramPath()));
    }
}
