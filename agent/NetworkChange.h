#pragma once

// What a window does when the machine's network may have changed; the base does nothing. The
// agent's main dialog derives from it, and the netlink watcher calls it on the user-interface
// thread.
class CNetworkChange {
public:
    virtual ~CNetworkChange() = default;

    virtual void OnNetworkChanged() {}
};
