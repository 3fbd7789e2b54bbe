// Device records shared between the user-interface thread and the discovery workers: DNS-SD
// announcements, resolutions and goodbyes and scan matches race key presses and playback starts
// on the current device. Run under ThreadSanitizer by test.sh.
#include "CameraLink.h"
#include "DeviceRefresh.h"
#include "DeviceResourceAccess.h"
#include "DnsSdDiscovery.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"
#include "FakeSubnetProbe.h"
#include "IPlayback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class QuietBrowser : public IServiceBrowser {
public:
    void SetCallbacks(BrowseCallback, ResolveCallback) override {}
    bool StartBrowsing(const std::string&, const std::string&) override { return true; }
    void StopBrowsing() override {}
    bool ResolveService(const BrowseResult&) override { return true; }
    void EndResolve(const BrowseResult&) override {}
    void PollReplies() override {}
};

// What a camera exchange reads of the current device, with the exchange's wait in between.
int UseCurrentDevice(DeviceLinkHost& link)
{
    CDevice* device = link.currentDevice();
    if (device == nullptr)
        return 0;
    const std::string before = device->address.get() + device->description.get() + device->hostName.get();
    const int header = HeaderLengthOf(*device);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The record is still ours to read after the wait, whatever the workers did meanwhile.
    const std::string after = device->address.get() + device->description.get() + device->name;
    return header + static_cast<int>(before.size() + after.size() > 0);
}

// Playback that talks to the current device the way a network playback start does.
class LinkPlayback : public IPlayback {
public:
    explicit LinkPlayback(DeviceLinkHost& link) : link_(link) {}
    void OnStop() override { stopped_ = true; }
    void PlaySelectedDevice() override { plays += UseCurrentDevice(link_) >= 0; }
    void SetStopped(bool stopped) override { stopped_ = stopped; }
    bool IsStopped() const override { return stopped_; }
    int plays = 0;

private:
    DeviceLinkHost& link_;
    bool stopped_ = true;
};

TEST(DeviceSharing, RemovalsRaceKeyPressesAndPlayback)
{
    auto menu = std::make_shared<FakeDevicesMenu>();
    auto frame = std::make_shared<FakeFrameServices>();
    auto refresh = std::make_shared<DeviceRefresh>(menu, frame);
    CameraLink link([refresh] { return refresh->devices().currentDevice(); });
    LinkPlayback playback(link);
    refresh->SetPlayback(&playback);
    std::atomic<int> currentRemovals{0};
    refresh->devices().SetCurrentRemovedHook([&](bool) { ++currentRemovals; });

    // The scan finds the DNS-SD camera's address (a match) and a camera of its own.
    auto probe = std::make_shared<FakeSubnetProbe>();
    probe->AddAdapter("eth0", "10.77.0.1");
    probe->answers["10.77.0.2"] = {{"10.77.0.21", "CAMX"}, {"10.77.0.30", "OTHER"}};
    refresh->SetScanServices(probe, [](CDevice&, const std::string&) { return std::nullopt; });

    DnsSdDiscovery dnssd(std::make_unique<QuietBrowser>(), refresh->devices(), refresh->menu());
    std::atomic<bool> done{false};
    std::thread announcer([&] {
        for (int round = 0; round < 300; ++round) {
            dnssd.OnBrowseReply({1, "Cam", "_vexo-rovov._tcp.", "local.", true});
            dnssd.OnResolveReply({"Cam", "cam.local.", "10.77.0.21"});
            dnssd.OnResolveReply({"cam", "cam2.local.", round % 2 ? "10.77.0.21" : "10.77.0.22"});
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            dnssd.OnBrowseReply({1, "Cam", "_vexo-rovov._tcp.", "local.", false});
        }
        done = true;
    });
    std::thread scanner([&] {
        while (!done) {
            refresh->ScanNetworks();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    // The user-interface thread: choose the DNS-SD camera, press keys, stop.
    int keys = 0;
    while (!done) {
        // A found record is read under the lock: a record that is not current is not held.
        std::uint32_t id = 0;
        {
            std::lock_guard lock(refresh->devices().deviceLock());
            if (CDevice* dnssdRecord = refresh->devices().Find([](const CDevice& device) { return device.name == "Cam"; }))
                id = dnssdRecord->menuId;
        }
        if (id != 0)
            refresh->SelectDevice(id);
        for (int press = 0; press < 5; ++press)
            keys += UseCurrentDevice(link);
        frame->RunPosted();
        playback.OnStop();
    }
    announcer.join();
    scanner.join();
    frame->RunPosted();

    EXPECT_GT(playback.plays, 0);
    EXPECT_GE(keys, 0);
    // The DNS-SD record is gone; each scanned camera is listed at most once.
    EXPECT_EQ(refresh->devices().Find([](const CDevice& device) { return device.name == "Cam"; }), nullptr);
    int others = 0, camx = 0;
    refresh->devices().ForEach([&](CDevice& device) {
        others += device.name == "OTHER";
        camx += device.name == "CAMX";
    });
    EXPECT_EQ(others, 1);
    EXPECT_LE(camx, 1);
}

TEST(DeviceSharing, TheCurrentRecordOutlivesItsRemoval)
{
    FakeDevicesMenu menu;
    DeviceList devices(menu);
    auto made = std::make_unique<CDevice>();
    made->address = "10.77.0.21";
    made->menuId = devices.AllocateMenuId();
    CDevice* record = devices.Add(std::move(made));
    devices.SetCurrentDevice(record);
    std::weak_ptr<CDevice> watch = devices.Hold(record);

    std::thread([&] { devices.Remove(record); }).join();
    EXPECT_EQ(devices.currentDevice(), nullptr);
    ASSERT_FALSE(watch.expired()) << "the user-interface thread may still be using it";
    EXPECT_EQ(record->address, "10.77.0.21");

    // Choosing another device lets the removed record go.
    auto other = std::make_unique<CDevice>();
    other->menuId = devices.AllocateMenuId();
    devices.SetCurrentDevice(devices.Add(std::move(other)));
    EXPECT_TRUE(watch.expired());
}

}  // namespace
