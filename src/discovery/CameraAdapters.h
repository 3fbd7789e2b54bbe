#pragma once

#include "DeviceKinds.h"
#include "NetworkAdapters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DeviceList;
class IDevicesMenu;

// Camera adapters: cameras attached by USB that the machine sees as a network adapter whose
// hardware address begins with the maker's company identifier 00-5C-2E; the camera answers at
// the adapter's own address plus one. This file holds their records at start, the address an
// adapter has once it is plugged in, and the records made and removed when one is plugged in or
// out (the thread that does so is AdapterChangeWorker).
//
// Threading: no state of its own. Every function that writes the list takes deviceLock for each
// walk, append and removal (through DeviceList), never during a product read, reverse lookup or
// wait; the menu calls only post to the user-interface thread.

// What the camera-adapter code needs of the machine and the camera link.
struct CameraAdapterServices {
    std::shared_ptr<INetworkAdapterTable> table;
    ProductTextReader readProduct;  // rule P
    ReverseLookup lookUpHostName;   // rule H
};

// The camera's address: the adapter's address plus one, on the 32-bit address in host byte
// order (192.168.0.255 gives 192.168.1.0). Empty when the text is no address or the sum wraps to 0.
std::string CameraAddressFor(const std::string& adapterAddress);

// A network-adapter event goes to AdapterChangeWorker when the upper-cased interface name holds
// "VEXO", "VID_7A3E&PID_1002" or "VID_045E&PID_0301".
bool IsCameraAdapterInterface(std::string_view interfaceName);

// Whether a record's name identifies the adapter behind interfaceName: the name is not empty and
// occurs, case-sensitively, as a whole run of the interface name's '#'-separated fields (so the
// interface name itself, or the "{index}" adapter name it ends with).
bool NameOccursInInterfaceName(std::string_view name, std::string_view interfaceName);

// The IPv4 address of the first adapter (table order) whose adapter name occurs in the
// interface name. A DHCP adapter gives its first address whose last octet is not 0 when its
// description holds "USB" or "1394", else its first address ending in .1; an adapter with fixed
// addresses gives its first address as it stands. Empty when none qualifies.
std::string FindAdapterAddress(const std::vector<NetworkAdapterInfo>& table, std::string_view interfaceName);

// Start-up: a record per camera adapter with an IPv4 address, in table order, named by its
// adapter name, at its address plus one, listed before its product reads; useFrameHeader 0
// when the description holds "USB"; rule P, else rule H; rule N; the menu entry (product text,
// host label or address, then " (Local)") last.
void EnumerateCameraAdapters(DeviceList& devices, IDevicesMenu& menu, const std::vector<NetworkAdapterInfo>& table,
                             const ProductTextReader& readProduct, const ReverseLookup& lookUpHostName);

// Plugged in, once the adapter has its address: a record named by the interface name at the
// camera's address, newer generation; rule P (the label stays the bare address), else rule H
// for the label. Returns its menu id.
std::uint32_t AddPluggedCameraAdapter(DeviceList& devices, IDevicesMenu& menu, const std::string& interfaceName,
                                      const std::string& cameraAddress, const ProductTextReader& readProduct,
                                      const ReverseLookup& lookUpHostName);

// Unplugged: removes the first record whose name identifies the adapter, with its menu entry;
// when it is current, playback is stopped first (through the list's hook, on the user-interface
// thread), then the current device is cleared and the format boxes disabled. False when no
// record matched.
bool RemoveUnpluggedCameraAdapter(DeviceList& devices, const std::string& interfaceName);
