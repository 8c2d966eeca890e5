#pragma once

#include <QString>

// What the updater needs to know of a running agent, and how it starts one again.

// The agent's single-instance mutex: held for as long as an agent runs.
inline const QString kAgentMutexName = QStringLiteral("_MiruonMTX__");

// The agent's switch (after "/" or "-") that skips its update check for that run: the updater
// starts it so when it installed nothing, since the check would only hand over to it again.
inline const QString kNoUpdateCheckSwitch = QStringLiteral("NoUpdateCheck");
