#pragma once

#include <QString>

// The start-up step that hands over to the toolkit's skin manager. Until that exists it is a
// stand-in that changes nothing.

// Will give the skin manager the skin folder name; nothing reads it yet.
void SetSkinName(const QString& skinName);
