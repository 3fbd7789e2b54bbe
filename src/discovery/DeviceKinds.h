#pragma once

#include "CDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// How each source of cameras builds its device record and the text of its Devices-menu entry,
// and the three naming rules the sources share. Pure functions: the camera reads and the
// reverse lookup come in as parameters.

// Reads one text resource of a record; none when the camera does not answer with a text.
using ProductTextReader = std::function<std::optional<std::string>(CDevice&, const std::string& path)>;
// Reverse lookup of a dotted IPv4 address; none when the address has no host name.
using ReverseLookup = std::function<std::optional<std::string>(const std::string& address)>;

inline constexpr const char* kProductNamePath = ".version.product.name";
inline constexpr const char* kProductSerialPath = ".version.product.serial";
inline constexpr const char* kNetworkCameraDescription = "VEXO Network Camera";
inline constexpr const char* kCaptureDeviceDescription = "Video capture device";
inline constexpr const char* kManualEntryName = "IR Camera";

// text + " (" + inner + ")", the one shape of every composite label.
std::string WithParenthesis(const std::string& text, const std::string& inner);

// Dotted-decimal text of an IPv4 address held in host byte order (first octet highest).
std::string DottedAddress(std::uint32_t hostOrderAddress);
// The reverse: the host-order value of a dotted IPv4 address; none for anything else.
std::optional<std::uint32_t> ParseDottedAddress(const std::string& text);

// Rule P: reads the product name and, only when it answered, the serial. description becomes
// the name (plus " (serial)"); returns the product text, or none when the name did not answer
// (description then keeps its value). serialOut receives the serial when it answered.
std::optional<std::string> ApplyProductText(CDevice& device, const ProductTextReader& read,
                                            std::string* serialOut = nullptr);

// Rule H: reverse lookup of device.address. When found, description becomes the host name and
// the returned label is the short host name + " (" + address + ")". None when not found.
std::optional<std::string> ApplyHostName(CDevice& device, const ReverseLookup& lookup);

// The host name up to its first ".", unless that dot is its first character.
std::string ShortHostName(const std::string& hostName);

// Rule N: "ROVOV" + the last four characters of the serial (the whole serial when shorter);
// without a serial, for camera adapters only, "ROVOV%04d" of hardware bytes 5 and 6 as one
// number. Empty when neither applies.
std::string GeneratedHostName(const std::string& serial,
                              const std::optional<std::array<std::uint8_t, 6>>& adapterHardwareAddress);

// Manual entry (Add Device, --camera): "IR Camera" at the given address, newer generation.
std::unique_ptr<CDevice> MakeManualEntry(std::uint32_t hostOrderAddress);

// Scan hit: the trimmed NetBIOS name at the hit's address, older generation; the label after
// rule P.
std::unique_ptr<CDevice> MakeScanHit(const std::string& trimmedName, const std::string& address);
std::string ScanHitLabel(const CDevice& device, bool productAnswered);

// Blanks and other white space removed from both ends.
std::string Trimmed(const std::string& text);
