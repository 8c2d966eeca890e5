#pragma once

#include <QString>

// The start-up steps that hand over to the skinned toolkit and to the updater.

// Gives the toolkit's skin manager the skin folder name.
void SetSkinName(const QString& skinName);

// Compares the agent's version with the server's and starts the updater when they differ;
// true when the updater was started and the agent must end.
bool CheckForUpdate();
