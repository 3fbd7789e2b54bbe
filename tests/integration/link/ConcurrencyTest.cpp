// Reads from several threads at once, as the user-interface thread and the refresh worker do,
// while the program changes the link settings. Run again under ThreadSanitizer.
#include "CamsimProcess.h"
#include "FakeLinkHost.h"

#include "DeviceResourceAccess.h"
#include "LinkSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(LinkConcurrency, ParallelReadsAndLoginsShareNothing)
{
    CamsimProcess camera({"--require-login", "--header"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    constexpr int kThreads = 4;
    constexpr int kReads = 15;
    std::atomic<int> delivered{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        readers.emplace_back([&] {
            CDevice device;  // each thread its own record, as the refresh worker passes unlisted ones
            device.address = camera.Address();
            device.useFrameHeader = 1;
            FakeLinkHost host;
            for (int i = 0; i < kReads; ++i)
                if (const auto value = GetDeviceResource(&device, host, ".version.product.serial"))
                    delivered += std::string(value->payload.text) == "SIM0000001";
        });
    }
    for (int i = 0; i < 50; ++i)
        SetLinkSettings(LinkSettings{});
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(delivered, kThreads * kReads);
}

}  // namespace
