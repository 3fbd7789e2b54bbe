// The subnet scan's probe against a host that answers its one NetBIOS query with a flood of valid
// answers: the probe keeps its listening time and a bounded list of hits.
#include "HostileCamera.h"
#include "NetBiosNodeStatus.h"
#include "NodeStatusProber.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Peak resident memory of this process so far, KiB.
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

}  // namespace

TEST(NodeStatusFlood, ProbeKeepsItsTimeAndABoundedHitList)
{
    HostileCamera flooder("netbios-flood");
    ASSERT_TRUE(flooder.Ready()) << flooder.Errors();
    ASSERT_NE(flooder.NetBiosPort(), 0);

    // A camera adapter sends its query straight to the camera's address.
    CAdapter adapter;
    adapter.isCameraAdapter = true;
    adapter.peerAddress = flooder.Address();
    adapter.peerAddressValue = inet_addr(flooder.Address().c_str());

    NodeStatusProber prober(flooder.NetBiosPort());
    ScanHitList hits;
    const long peakBefore = PeakResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    prober.ProbeAdapter(adapter, kScanProbeName, hits);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // The listening time ends when the whole second of sending plus two has begun.
    EXPECT_LT(elapsed, std::chrono::milliseconds(3500));
    ASSERT_GT(hits.size(), 1u) << "the flood did not reach the probe";
    EXPECT_LE(hits.size(), kMaxScanHitsPerAdapter);
    for (const auto& hit : hits) {
        EXPECT_EQ(hit->address, flooder.Address());
        EXPECT_EQ(hit->name, "FLOOD          ");
    }
    const long growth = PeakResidentKiB() - peakBefore;
    std::printf("flood answered in %lld ms: %zu hits kept, peak resident +%ld KiB\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
                hits.size(), growth);
    EXPECT_LT(growth, 16 * 1024) << "KiB more at the peak";
}
