/*
 * Fills the device list from capture devices, camera adapters, subnet scan answers and addresses
 * given or kept earlier, and turns a menu choice into the playing device. The enumeration pass
 * empties list and menu first, then posts OnDeviceListReady, which adds startup and kept cameras
 * and may select one. Scan hits, kept cameras and addresses the operator adds are looked up by
 * address before a record is made. Product reads of scan hits and the start of playback run
 * outside deviceLock, because they talk to the camera.
 */
#include "DeviceRefresh.h"

#include "CameraIdentity.h"
#include "CaptureDeviceRecords.h"
#include "DeviceKinds.h"
#include "DiscoveryLog.h"
#include "IDevicesMenu.h"
#include "IFrameServices.h"
#include "IPlayback.h"
#include "NetBiosNodeStatus.h"
#include "RememberedCameras.h"

#include <QSettings>

#include <algorithm>

#include <strings.h>

// The list is built from *menu_, so menu must not be null and menu_ has to stay declared before
// devices_ in the class.
DeviceRefresh::DeviceRefresh(std::shared_ptr<IDevicesMenu> menu, std::shared_ptr<IFrameServices> frame)
    : menu_(std::move(menu)), frame_(std::move(frame)), devices_(*menu_)
{
}

void DeviceRefresh::SetStartupCameras(std::vector<std::uint32_t> addresses)
{
    startupCameras_ = std::move(addresses);
}

void DeviceRefresh::EnumerateDevices()
{
    const int items = menu_->ItemCount();
    // A negative count ends the pass here: the list keeps its records and no ready message is
    // posted, so startup and kept cameras are not added either.
    if (items < 0)
        return;
    for (int i = 0; i < items; ++i)
        menu_->RemoveFirstItem();
    devices_.Clear();
    if (captureDevices_)
        EnumerateCaptureDevices(devices_, *menu_, captureDevices_());
    if (adapterServices_.table)
        EnumerateCameraAdapters(devices_, *menu_, adapterServices_.table->Read(), adapterServices_.readProduct,
                                adapterServices_.lookUpHostName);
    // Posted rather than called, because adding startup cameras and selecting one belong to the
    // user-interface thread. Without a frame that step does not happen.
    if (frame_)
        frame_->PostToUiThread([this] { OnDeviceListReady(); });
}

void DeviceRefresh::SetScanServices(std::shared_ptr<ISubnetProbe> probe, ProductTextReader readProduct)
{
    probe_ = std::move(probe);
    readProduct_ = std::move(readProduct);
}

void DeviceRefresh::ScanNetworks()
{
    if (!probe_)
        return;
    std::lock_guard pass(scanPass_);
    ScanSubnets(*probe_, adapters_, scanHits_);
    std::size_t queries = 0;
    for (const auto& adapter : adapters_)
        queries += ProbeDestinations(*adapter).size();
    std::size_t added = 0;
    for (const auto& hit : scanHits_)
        added += AddScanHit(*hit) ? 1 : 0;
    qCInfo(lcDiscovery, "subnet scan: %zu adapters, %zu queries, %zu answers, %zu new cameras", adapters_.size(),
           queries, scanHits_.size(), added);
}

bool DeviceRefresh::AddScanHit(const CCamera& hit)
{
    {
        // The lock spans the search and the write to the record found, which another thread could
        // otherwise remove in between. It ends with this block, before the slow product reads.
        std::lock_guard lock(devices_.deviceLock());
        CDevice* known = devices_.Find([&hit](const CDevice& device) {
            return strcasecmp(device.address.get().c_str(), hit.address.c_str()) == 0;
        });
        if (known != nullptr) {
            // Whatever announced it, a camera that answers the NetBIOS probe is of the older
            // generation.
            known->useFrameHeader = 0;
            return false;
        }
    }
    std::unique_ptr<CDevice> device = MakeScanHit(Trimmed(hit.name), hit.address);
    // Reserved before the product reads, so another thread building a record meanwhile gets a
    // different id although this one is not listed yet.
    device->menuId = devices_.AllocateMenuId();
    // The product reads talk to the camera: never under deviceLock.
    const bool answered = readProduct_ && ApplyProductText(*device, readProduct_).has_value();
    // The label depends on whether the camera gave a product text. Label and id are copied out
    // here because the move into the list leaves device empty.
    const std::string label = ScanHitLabel(*device, answered);
    const std::uint32_t id = device->menuId;
    devices_.Add(std::move(device));
    menu_->AppendEntry(id, label);
    qCInfo(lcDiscovery, "subnet scan: new camera %s at %s", label.c_str(), hit.address.c_str());
    return true;
}

void DeviceRefresh::OnDeviceListReady()
{
    // 0 means no startup camera so far; it cannot clash with a real id, since those begin at
    // 32788.
    std::uint32_t firstStartupCamera = 0;
    for (std::uint32_t address : startupCameras_) {
        const std::uint32_t id = AddManualEntry(address);
        if (firstStartupCamera == 0)
            firstStartupCamera = id;
    }
    // Emptied so that a later ready message does not add the same addresses again.
    startupCameras_.clear();
    // Kept cameras come after the cameras of this machine and are never played by themselves:
    // one may be gone, and the camera at hand is the one the operator expects to see.
    const std::vector<std::uint32_t> remembered = ListRememberedCameras();
    // The lowest id goes to the first entry made in an empty list. With no local camera, a kept
    // one gets 32788 and is not played; with one local camera at 32788, the kept one gets 32789
    // and the local one plays.
    const bool firstIsRemembered =
        std::find(remembered.begin(), remembered.end(), DeviceList::kFirstMenuId) != remembered.end();

    // Tested only after the entries are added, so startup and kept cameras are listed even when
    // nothing is to play.
    if (!playAtStart_)
        return;
    if (firstStartupCamera != 0)
        SelectDevice(firstStartupCamera);
    else if (!devices_.IsEmpty() && !firstIsRemembered)
        SelectDevice(DeviceList::kFirstMenuId);
}

std::vector<std::uint32_t> DeviceRefresh::ListRememberedCameras()
{
    std::vector<std::uint32_t> ids;
    if (!openCameraStore_)
        return ids;
    const std::unique_ptr<QSettings> store = openCameraStore_();
    for (const RememberedCamera& camera : ReadRememberedCameras(*store)) {
        if (ListedIdOfAddress(camera.address) != 0)
            continue;  // also given on the command line
        ids.push_back(AddManualEntry(*ParseDottedAddress(camera.address)));
        qCInfo(lcDiscovery, "listed camera added earlier: %s (id %u)", camera.address.c_str(), ids.back());
    }
    return ids;
}

// Returns an id instead of the record, so the caller needs neither the lock nor a share of the
// record afterwards. 0 stands for no match.
std::uint32_t DeviceRefresh::ListedIdOfAddress(const std::string& address)
{
    std::lock_guard lock(devices_.deviceLock());
    const CDevice* listed = devices_.Find([&address](const CDevice& device) {
        return strcasecmp(device.address.get().c_str(), address.c_str()) == 0;
    });
    return listed != nullptr ? listed->menuId : 0;
}

std::uint32_t DeviceRefresh::AddCameraByAddress(std::uint32_t hostOrderAddress)
{
    const std::string address = DottedAddress(hostOrderAddress);
    if (const std::uint32_t listed = ListedIdOfAddress(address); listed != 0) {
        qCInfo(lcDiscovery, "added address %s is listed already (id %u): selected", address.c_str(), listed);
        SelectDevice(listed);
        return listed;
    }
    const std::uint32_t id = AddManualEntry(hostOrderAddress);
    if (openCameraStore_) {
        // The identity is copied under the lock and the store is opened after its release. If the
        // record has been removed meanwhile, the identity stays empty and the address is still
        // kept.
        std::string identity;
        {
            std::lock_guard lock(devices_.deviceLock());
            if (const CDevice* added = devices_.FindByMenuId(id))
                identity = CameraIdentity(*added);
        }
        const std::unique_ptr<QSettings> store = openCameraStore_();
        RememberCamera(*store, {identity, address});
    }
    qCInfo(lcDiscovery, "camera added by address: %s (id %u)", address.c_str(), id);
    return id;
}

void DeviceRefresh::SelectDevice(std::uint32_t menuId)
{
    // Playback stops first, while the device being played is still current; only then are its
    // check mark and the current device cleared.
    if (playback_ != nullptr)
        playback_->OnStop();
    if (CDevice* previous = devices_.currentDevice())
        menu_->CheckEntry(previous->menuId, false);
    devices_.SetCurrentDevice(nullptr);

    CDevice* chosen = nullptr;
    {
        // Found and made current in one hold, so a removal cannot slip in between; playback
        // runs after the lock is released because it talks to the camera.
        std::lock_guard lock(devices_.deviceLock());
        chosen = devices_.FindByMenuId(menuId);
        // An id that no record holds, such as that of a camera just removed, leaves playback
        // stopped, nothing checked and no current device.
        if (chosen == nullptr)
            return;
        devices_.SetCurrentDevice(chosen);
    }
    menu_->CheckEntry(menuId, true);
    if (playback_ != nullptr) {
        playback_->PlaySelectedDevice();
        playback_->SetStopped(false);
    }
}

// A removal is tried for whatever path is given. An arrival goes further only if its path contains
// "1394#VEXO" in exactly that letter case; other arrivals are just logged.
void DeviceRefresh::OnDeviceChange(IVideoDeviceEvents::Change change, const std::string& interfaceName)
{
    if (change == IVideoDeviceEvents::Change::Removal) {
        const bool listed = RemoveDepartedCaptureDevice(devices_, interfaceName);
        qCInfo(lcDiscovery) << "capture device removed:" << interfaceName.c_str() << (listed ? "(listed)" : "");
        return;
    }
    qCInfo(lcDiscovery) << "capture device arrived:" << interfaceName.c_str();
    // Only the maker's IEEE-1394 cameras are listed on arrival; the name is the one the device
    // list gives the path now (empty when it does not list it yet).
    if (interfaceName.find("1394#VEXO") == std::string::npos)
        return;
    const std::string name = captureDevices_ ? FriendlyNameForPath(captureDevices_(), interfaceName) : std::string();
    AddArrivedCaptureDevice(devices_, *menu_, interfaceName, name);
}

// Does not look for duplicates: a caller that must not list an address twice asks
// ListedIdOfAddress first. The id and description are used before the move, which leaves device
// empty.
std::uint32_t DeviceRefresh::AddManualEntry(std::uint32_t hostOrderAddress)
{
    std::unique_ptr<CDevice> device = MakeManualEntry(hostOrderAddress);
    device->menuId = devices_.AllocateMenuId();
    const std::uint32_t id = device->menuId;
    menu_->AppendEntry(id, device->description);
    devices_.Add(std::move(device));
    return id;
}
