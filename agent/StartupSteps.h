#pragma once

#include <QString>

// The two start-up steps that hand over to components still to come, the toolkit's skin manager
// and the update check. Until those exist, both are stand-ins that change nothing.

// Will give the skin manager the skin folder name; nothing reads it yet.
void SetSkinName(const QString& skinName);

// Will compare the agent's version with the server's and start the updater when they differ,
// answering true when the agent must end. No comparison is made yet: always false.
bool CheckForUpdate();
