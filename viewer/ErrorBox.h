#pragma once

#include <functional>

class QWidget;

// The framework's handling of an error that escapes a handler: the standard error box, with
// the program's name as title and the error's message, over `parent`; the rest of the handler
// is skipped and the window stays. Answers whether `handler` ran to its end.
bool RunShowingErrors(QWidget* parent, const std::function<void()>& handler);
// The same; `beforeBox` runs when the handler failed, before the box comes up.
bool RunShowingErrors(QWidget* parent, const std::function<void()>& handler,
                      const std::function<void()>& beforeBox);
