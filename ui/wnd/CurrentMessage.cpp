#include "ui/wnd/CurrentMessage.h"

namespace Ux {

namespace {
thread_local MSG t_current;
}

const MSG& GetCurrentMessage() {
    return t_current;
}

CurrentMessageScope::CurrentMessageScope(const MSG& message) : m_saved(t_current) {
    t_current = message;
}

CurrentMessageScope::~CurrentMessageScope() {
    t_current = m_saved;
}

}  // namespace Ux
