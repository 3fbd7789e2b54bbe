#pragma once

#include <optional>
#include <string>
#include <string_view>

class CDevice;
class DeviceLinkHost;

// Reads a text resource of any device record (listed or still being built), as the product
// reads of new records do. None when the camera does not answer, or answers with a value that
// is no text (a number where a name is expected tells nothing about the camera).
std::optional<std::string> ReadDeviceText(CDevice& device, DeviceLinkHost& link, std::string_view path);
