// The simulator's multicast group: one per camera address, so that simulators side by side in
// one namespace never send their streams to the same group and port.
#include "CamsimVideoServer.h"

#include <gtest/gtest.h>

namespace {

TEST(CamsimMulticastGroup, OneGroupPerCameraAddress)
{
    const struct {
        const char* address;
        const char* group;
    } cases[] = {
        {"127.0.0.5", "224.3.0.5"},   {"127.0.0.13", "224.3.0.13"}, {"10.77.1.200", "224.3.1.200"},
        {"10.77.0.11", "224.3.0.11"}, {"0.0.0.0", "224.3.0.0"},     {"camera.local", "224.3.0.1"},
        {"", "224.3.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulticastGroupFor(c.address), c.group) << c.address;
}

}  // namespace
