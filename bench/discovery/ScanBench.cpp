// One pass of the player's subnet scan on the adapters of the namespace it runs in: the real
// NetBIOS prober and the real product reads (rule P) into a device list, as the scan worker runs
// it. Prints how many cameras were listed, when the last one was listed counted from the moment
// the probe went out, and the length of the whole pass. Run only inside a test namespace
// (bench/discovery/run-scan-bench.sh): it broadcasts on every adapter it finds.
#include "CameraLink.h"
#include "DeviceRefresh.h"
#include "DeviceTextRead.h"
#include "IDevicesMenu.h"
#include "NodeStatusProber.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The real prober, noting when the first query goes out.
class TimedProbe : public ISubnetProbe {
public:
    std::vector<NetworkAdapterInfo> ReadAdapters() override { return real_.ReadAdapters(); }
    void ProbeAdapter(const CAdapter& adapter, const std::string& probeName, ScanHitList& scanHits) override
    {
        if (!sent)
            sent = Clock::now();
        ++adapters;
        real_.ProbeAdapter(adapter, probeName, scanHits);
        hits += scanHits.size();
    }
    std::optional<Clock::time_point> sent;
    int adapters = 0;
    std::size_t hits = 0;

private:
    NodeStatusProber real_;
};

// Notes when each entry is appended.
class TimedMenu : public IDevicesMenu {
public:
    int ItemCount() override { return 0; }
    void RemoveFirstItem() override {}
    void AppendEntry(std::uint32_t, const std::string&) override
    {
        std::lock_guard lock(mutex_);
        appended.push_back(Clock::now());
    }
    void RemoveEntry(std::uint32_t) override {}
    void CheckEntry(std::uint32_t, bool) override {}
    std::vector<Clock::time_point> appended;

private:
    std::mutex mutex_;
};

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

int main()
{
    auto menu = std::make_shared<TimedMenu>();
    DeviceRefresh refresh(menu);  // scans only: nothing to post
    auto probe = std::make_shared<TimedProbe>();
    CameraLink link([] { return nullptr; });
    int productAnswers = 0;
    refresh.SetScanServices(probe, [&](CDevice& device, const std::string& path) {
        auto text = ReadDeviceText(device, link, path);
        productAnswers += text && path == kProductNamePath;
        return text;
    });

    const Clock::time_point start = Clock::now();
    refresh.ScanNetworks();
    const Clock::time_point end = Clock::now();

    std::printf("player scan: %d adapter(s), %zu answer(s) kept, %zu camera(s) listed, %d product name(s) read\n",
                probe->adapters, probe->hits, refresh.devices().Count(), productAnswers);
    if (probe->sent && !menu->appended.empty())
        std::printf("player scan: last camera listed %.3f s after the probe was sent\n",
                    Seconds(menu->appended.back() - *probe->sent));
    std::printf("player scan: whole pass %.3f s\n", Seconds(end - start));
    return 0;
}
