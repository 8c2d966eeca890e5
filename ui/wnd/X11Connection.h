#pragma once

#include <functional>

struct xcb_connection_t;

namespace Ux {

// Qt's connection to the X server, or nullptr on another platform or before the application.
xcb_connection_t* X11Connection();

// When the X server goes away, Qt warns and calls exit() from inside the event loop: the
// destructors of static objects then run while the program's windows and threads still use
// them, and the process crashes on its way out. Once this is called, the first Qt message
// after the connection broke runs lastWords and ends the process at once with status 1,
// which is what Qt would have ended it with.
void EndAtOnceWhenTheDisplayBreaks(std::function<void()> lastWords);

}  // namespace Ux
