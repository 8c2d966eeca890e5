#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "ui/wnd/WinUser.h"

namespace Ux {

// What a line of a message table answers: a message, or a command or control notification
// (WM_COMMAND with a notification code and an id).
struct MessageKey {
    UINT message = 0;
    bool command = false;
    UINT code = 0;
    UINT id = 0;
    // For registered messages, whose numbers are known only at run time.
    UINT (*registered)() = nullptr;
};

// One line of a message table: the key and the handler it reaches.
template <class Receiver>
struct MessageEntry {
    MessageKey key;
    std::function<LRESULT(Receiver&, WPARAM, LPARAM)> handler;
};

// The message table of one window class: the entries of that class, then those of its base
// class's table. Built once per class, on the first message, so registered message numbers are
// looked up then.
template <class Receiver>
class MessageMap {
public:
    MessageMap(const MessageMap* base, std::initializer_list<MessageEntry<Receiver>> entries)
        : m_base(base), m_entries(entries) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            MessageKey& key = m_entries[i].key;
            if (key.registered)
                key.message = key.registered();
            m_index.emplace(key.command ? CommandKey(key.code, key.id) : key.message, i);
        }
    }

    // The handler of the message in this table or a base table; nullptr when none handles it.
    const MessageEntry<Receiver>* Find(UINT message, WPARAM wParam) const {
        for (const MessageMap* map = this; map; map = map->m_base) {
            if (message == WM_COMMAND) {
                const auto command = map->m_index.find(CommandKey(HIWORD(wParam), LOWORD(wParam)));
                if (command != map->m_index.end())
                    return &map->m_entries[command->second];
            }
            const auto found = map->m_index.find(message);
            if (found != map->m_index.end() && message != 0)
                return &map->m_entries[found->second];
        }
        return nullptr;
    }

    // Runs the handler of the message; false when the table has none.
    bool Dispatch(Receiver& receiver, UINT message, WPARAM wParam, LPARAM lParam,
                  LRESULT* result) const {
        const MessageEntry<Receiver>* entry = Find(message, wParam);
        if (!entry)
            return false;
        *result = entry->handler(receiver, wParam, lParam);
        return true;
    }

private:
    static std::uint64_t CommandKey(UINT code, UINT id) {
        return (std::uint64_t{1} << 40) | (std::uint64_t{code & 0xFFFFu} << 16) | (id & 0xFFFFu);
    }

    const MessageMap* m_base;
    std::vector<MessageEntry<Receiver>> m_entries;
    std::unordered_map<std::uint64_t, size_t> m_index;
};

// An entry for a handler of class T, usable in the table of any base class of T.
template <class T>
struct MessageEntryOf {
    MessageKey key;
    std::function<LRESULT(T&, WPARAM, LPARAM)> handler;

    template <class Receiver>
    operator MessageEntry<Receiver>() const {
        return {key, [handler = handler](Receiver& receiver, WPARAM wParam, LPARAM lParam) {
                    return handler(static_cast<T&>(receiver), wParam, lParam);
                }};
    }
};

// A message with its parameters and result.
template <class T>
MessageEntryOf<T> OnMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    return {{message}, [handler](T& target, WPARAM wParam, LPARAM lParam) {
                return (target.*handler)(wParam, lParam);
            }};
}

// A registered message, by the function that registers it and returns its number.
template <class T>
MessageEntryOf<T> OnRegisteredMessage(UINT (*number)(), LRESULT (T::*handler)(WPARAM, LPARAM)) {
    MessageEntryOf<T> entry = OnMessage(0, handler);
    entry.key.registered = number;
    return entry;
}

// A control's notification (EN_CHANGE from an edit box, ...). Answers 0.
template <class T>
MessageEntryOf<T> OnNotify(UINT code, UINT id, void (T::*handler)()) {
    return {{WM_COMMAND, true, code, id}, [handler](T& target, WPARAM, LPARAM) {
                (target.*handler)();
                return LRESULT{0};
            }};
}

// A menu command or a button's click (BN_CLICKED, which is 0, as menu commands are).
template <class T>
MessageEntryOf<T> OnCommand(UINT id, void (T::*handler)()) {
    return OnNotify(BN_CLICKED, id, handler);
}

}  // namespace Ux
