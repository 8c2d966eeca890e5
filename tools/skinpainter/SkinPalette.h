#pragma once

#include <QColor>

// The default skin's colours and sizes. The login window's geometry follows from its template
// (329 × 388 dialog units of an 11-pixel "MS Shell Dlg", 576 × 631 pixels of client area) and
// the frame around it; Default.xml repeats these numbers.
namespace palette {

// A magenta pixel is not drawn: it is left out of window shapes and transparent blits.
inline const QColor kMagenta(255, 0, 255);

inline const QColor kCaptionTop(0x3F, 0x80, 0xE8);
inline const QColor kCaptionBottom(0x2B, 0x63, 0xCB);
inline const QColor kCaptionHighlight(0x6C, 0x9E, 0xF0);
inline const QColor kCaptionOutline(0x1F, 0x4C, 0xA3);
inline const QColor kBodyOutline(0xA9, 0xB5, 0xCA);
inline const QColor kBody(0xFF, 0xFF, 0xFF);
inline const QColor kCloseHover(0xE5, 0x48, 0x4D);
inline const QColor kClosePressed(0xC2, 0x34, 0x39);

inline const QColor kPrimary(0x2F, 0x6F, 0xDB);
inline const QColor kPrimaryHover(0x4A, 0x86, 0xEC);
inline const QColor kPrimaryPressed(0x22, 0x58, 0xB8);
inline const QColor kDisabledFace(0xD5, 0xDB, 0xE5);
inline const QColor kDisabledText(0xF4, 0xF6, 0xF9);

inline const QColor kSecondaryBorder(0xC4, 0xCB, 0xDA);
inline const QColor kSecondaryText(0x3B, 0x4A, 0x63);
inline const QColor kSecondaryHover(0xF1, 0xF6, 0xFE);
inline const QColor kSecondaryPressed(0xE1, 0xEB, 0xFB);
inline const QColor kSecondaryDisabledBorder(0xDD, 0xE1, 0xE8);
inline const QColor kSecondaryDisabledText(0xA9, 0xB0, 0xBC);

// Frame geometry.
constexpr int kCaptionHeight = 36;
constexpr int kTopRadius = 10;
constexpr int kBottomRadius = 6;
constexpr int kCornerWidth = 12;
constexpr int kBottomHeight = 8;
constexpr int kBorder = 1;

// Caption buttons: four cells each, normal, hover, pressed, inactive.
constexpr int kIconCell = 20;
constexpr int kButtonCellWidth = 30;
constexpr int kButtonCellHeight = 28;
constexpr int kButtonTop = 4;

}  // namespace palette
