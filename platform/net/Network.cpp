#include "platform/net/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

namespace platform {

bool anyConnectedInterface(const std::vector<InterfaceAddress>& addresses) {
    for (const InterfaceAddress& a : addresses) {
        if (a.up && a.running && !a.loopback && a.hasInternetAddress)
            return true;
    }
    return false;
}

std::vector<InterfaceAddress> interfaceAddresses() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        InterfaceAddress a;
        a.name = QString::fromLocal8Bit(entry->ifa_name);
        a.up = entry->ifa_flags & IFF_UP;
        a.running = entry->ifa_flags & IFF_RUNNING;
        a.loopback = entry->ifa_flags & IFF_LOOPBACK;
        a.hasInternetAddress = entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET ||
                                                   entry->ifa_addr->sa_family == AF_INET6);
        result.push_back(a);
    }
    return result;
}

bool hasNetworkConnection() {
    return anyConnectedInterface(interfaceAddresses());
}

}  // namespace platform
