#pragma once

class QMainWindow;

// The three toolbars, left to right in the top dock, and the view toolbar in a row below them,
// with the window's actions of their items' names. They may be moved to the top or the side
// docks but never float, and cannot be closed.
void BuildMainToolbars(QMainWindow& window);
