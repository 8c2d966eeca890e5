#pragma once

#include <QString>
#include <functional>
#include <vector>

class IconCanvas;

// The viewer's icon set: every action of the main window's list and the spline menu item, by
// the names the viewer looks them up by.
struct ViewerIcon {
    QString name;
    std::function<void(IconCanvas&)> draw;
};
std::vector<ViewerIcon> viewerIcons();
