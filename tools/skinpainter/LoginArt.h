#pragma once

#include <QImage>

// The login window's two bitmaps (the agent's resources 135 and 136), painted on the white of
// the skin's dialog body at the size their template places take at the dialog's base units.
namespace loginart {

// 129 × 30 and 32 × 30 dialog units of an 11-pixel "MS Shell Dlg" (7 × 13 pixels per 4 × 8).
constexpr int kLogoWidth = 226;
constexpr int kLogoHeight = 49;
constexpr int kDecorationWidth = 56;
constexpr int kDecorationHeight = 49;

// The product's mark in a blue ring beside its name.
QImage paintLogo();
// A telephone with a message bubble: the mobile number the window signs in with.
QImage paintDecoration();

}  // namespace loginart
