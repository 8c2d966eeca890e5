#pragma once

// Network namespaces for tests of code that watches the network: a namespace starts with only
// loopback, and a veth pair inside it plays the interface that comes and goes (veth needs no
// kernel module that a machine may lack, as the dummy interface does). Needs root, or
// CAP_SYS_ADMIN and CAP_NET_ADMIN, and the `ip` program of iproute2.

#include <string>

namespace testenv {

// Moves the calling thread into a network namespace of its own, with loopback up, and back
// into the namespace it came from on destruction. Sockets the thread opens and processes it
// starts belong to the new namespace; other threads stay where they are.
class NetworkNamespace {
public:
    NetworkNamespace();
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool entered() const { return m_switched && m_refusal.empty(); }
    // Why the machine refused the namespace; empty once entered.
    const std::string& refusal() const { return m_refusal; }

private:
    int m_original = -1;
    bool m_switched = false;
    std::string m_refusal;
};

// The interface of the calling thread's namespace: the veth pair orv0/orv1, made on first use,
// with 10.77.0.1/24 on orv0 and no IPv6 link-local addresses, whose late arrival would make a
// second burst of notifications. Whether it worked; if not, `error` says why.
bool bringTestInterfaceUp(std::string* error);
// Both ends down; orv0 keeps its address, as a wired interface does when its cable is pulled.
bool takeTestInterfaceDown(std::string* error);

// Runs `ip -batch` over `commands` (one per line) in the calling thread's namespace.
bool runIpBatch(const std::string& commands, std::string* error);

}  // namespace testenv
