#pragma once

#include <QRect>
#include <QSize>

// Where the conversion window's pictures lie, in its own pixels; the program that paints the
// pictures (tools/convertpainter) cuts them to these sizes.
namespace convertform {

constexpr QSize kWindowSize(219, 233);
constexpr QRect kBackground(0, 0, 219, 233);
constexpr QRect kClosePicture(189, 13, 20, 19);
constexpr QRect kAnimation(43, 32, 133, 133);
constexpr QRect kCancelButton(63, 183, 94, 27);

}  // namespace convertform
