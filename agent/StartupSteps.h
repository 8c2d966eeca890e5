#pragma once

#include <QString>

// The start-up step that hands over to the skinned toolkit.

// Gives the toolkit's skin manager the skin folder name.
void SetSkinName(const QString& skinName);
