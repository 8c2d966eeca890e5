#pragma once

#include <QColor>

// The colours of the viewer's icons: a dark ink for outlines, blue for what is drawn, green for
// what is measured, orange for object snaps, and a few accents.
inline const QColor kInk(0x34, 0x40, 0x4C);
inline const QColor kGrey(0x8A, 0x96, 0xA3);
inline const QColor kPaper(0xFF, 0xFF, 0xFF);
inline const QColor kPaperShade(0xDC, 0xE3, 0xEA);
inline const QColor kBlue(0x1F, 0x6F, 0xD1);
inline const QColor kBlueLight(0xCF, 0xE2, 0xFA);
inline const QColor kGreen(0x2E, 0x9B, 0x4F);
inline const QColor kGreenLight(0xCD, 0xEC, 0xD6);
inline const QColor kRed(0xD2, 0x3F, 0x31);
inline const QColor kAmber(0xE6, 0xA2, 0x3C);
inline const QColor kAmberDark(0xB0, 0x76, 0x1E);
inline const QColor kAmberLight(0xF8, 0xD9, 0x8E);
inline const QColor kOrange(0xF0, 0x7C, 0x1A);
inline const QColor kNone(Qt::transparent);
