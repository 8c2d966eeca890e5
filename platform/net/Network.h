#pragma once

#include <QString>
#include <vector>

namespace platform {

// The connectivity test behind IsOffline: InternetGetConnectedState's "connected" is, here,
// some interface other than loopback that is up and running and has an IPv4 or IPv6 address.
// Whether that interface reaches the service is not tested.
bool hasNetworkConnection();

// One address of an interface as getifaddrs reports it.
struct InterfaceAddress {
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasInternetAddress = false;  // AF_INET or AF_INET6
};

// The decision of hasNetworkConnection over a list of interface addresses.
bool anyConnectedInterface(const std::vector<InterfaceAddress>& addresses);

// The system's interface addresses; empty when getifaddrs fails.
std::vector<InterfaceAddress> interfaceAddresses();

}  // namespace platform
