#pragma once

class QMainWindow;

// Fills the window's menu bar: each item is the window's action of that name, the draw menu's
// spline item ("mnuSpline") included, or its submenu of that name (the file menu's recent
// drawings, "mnuRecentFiles").
void BuildMainMenu(QMainWindow& window);
