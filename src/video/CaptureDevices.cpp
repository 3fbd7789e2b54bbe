#include "CaptureDevices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The USB device directory above a video4linux class entry, or empty.
fs::path UsbDeviceOf(const fs::path& classEntry)
{
    std::error_code error;
    fs::path device = fs::canonical(classEntry / "device", error);
    for (int up = 0; !error && up < 3 && !device.empty(); ++up, device = device.parent_path())
        if (fs::exists(device / "idVendor"))
            return device;
    return {};
}

std::vector<CaptureDeviceEntry> ListV4l2Devices()
{
    std::vector<CaptureDeviceEntry> devices;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/video4linux", error)) {
        const std::string node = entry.path().filename().string();
        if (node.rfind("video", 0) != 0)
            continue;
        CaptureDeviceEntry device;
        device.node = "/dev/" + node;
        device.friendlyName = ReadLine(entry.path() / "name");
        if (const fs::path usb = UsbDeviceOf(entry.path()); !usb.empty()) {
            std::string path = "usb#vid_" + ReadLine(usb / "idVendor") + "&pid_" +
                               ReadLine(usb / "idProduct") + "#" + ReadLine(usb / "serial") + "#" + node;
            std::transform(path.begin(), path.end(), path.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            device.devicePath = path;
            if (const std::string product = ReadLine(usb / "product"); !product.empty())
                device.friendlyName = product;
        } else {
            device.devicePath = node;
        }
        devices.push_back(device);
    }
    std::sort(devices.begin(), devices.end(),
              [](const auto& a, const auto& b) { return a.node < b.node; });
    return devices;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<CaptureDeviceEntry> ParseTestPatternDevices(std::string_view list)
{
    std::vector<CaptureDeviceEntry> devices;
    while (!list.empty()) {
        const auto end = list.find(';');
        const std::string_view item = list.substr(0, end);
        const auto equals = item.find('=');
        if (equals != std::string_view::npos && equals > 0 && equals + 1 < item.size()) {
            CaptureDeviceEntry device;
            device.friendlyName = std::string(item.substr(0, equals));
            device.devicePath = std::string(item.substr(equals + 1));
            device.testPattern = true;
            devices.push_back(device);
        }
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return devices;
}

std::vector<CaptureDeviceEntry> ListCaptureDevices()
{
    std::vector<CaptureDeviceEntry> devices;
    if (const char* list = std::getenv(kTestCaptureDevicesVariable))
        devices = ParseTestPatternDevices(list);
    for (auto& device : ListV4l2Devices())
        devices.push_back(std::move(device));
    return devices;
}
