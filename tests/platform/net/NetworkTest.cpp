#include <gtest/gtest.h>

#include "platform/net/Network.h"

using namespace platform;

TEST(Network, OnlyAnInterfaceBeyondLoopbackThatIsUpRunningAndAddressedCounts) {
    const InterfaceAddress wired{QStringLiteral("eth0"), true, true, false, true};
    const struct {
        const char* what;
        std::vector<InterfaceAddress> addresses;
        bool connected;
    } cases[] = {
        {"no interfaces", {}, false},
        {"a wired interface", {wired}, true},
        {"loopback only", {{QStringLiteral("lo"), true, true, true, true}}, false},
        {"down", {{QStringLiteral("eth0"), false, false, false, true}}, false},
        {"up without carrier", {{QStringLiteral("eth0"), true, false, false, true}}, false},
        {"running without an address (its link-layer entry)",
         {{QStringLiteral("eth0"), true, true, false, false}},
         false},
        {"loopback, then a wired interface",
         {{QStringLiteral("lo"), true, true, true, true}, wired},
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anyConnectedInterface(c.addresses), c.connected) << c.what;
}

TEST(Network, TheSystemsLoopbackIsSeenAndNotCounted) {
    const auto addresses = interfaceAddresses();
    bool sawLoopback = false;
    for (const InterfaceAddress& a : addresses)
        sawLoopback |= a.loopback && a.up && a.hasInternetAddress;
    EXPECT_TRUE(sawLoopback) << "getifaddrs lists lo with 127.0.0.1";
    EXPECT_EQ(hasNetworkConnection(), anyConnectedInterface(addresses));
}
