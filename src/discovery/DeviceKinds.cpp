/*
 * Builds camera records and the texts shown for them, with the camera reads and the reverse lookup
 * passed in as functions. ApplyProductText and ApplyHostName both overwrite the record's
 * description and return a label; without an answer they return nothing and leave the description
 * alone, so a caller can try one after the other. The two Make functions return records that are
 * not yet listed and set no menu id.
 */
#include "DeviceKinds.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>

std::string WithParenthesis(const std::string& text, const std::string& inner)
{
    return text + " (" + inner + ")";
}

std::string DottedAddress(std::uint32_t hostOrderAddress)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (hostOrderAddress >> 24) & 0xFFu,
                  (hostOrderAddress >> 16) & 0xFFu, (hostOrderAddress >> 8) & 0xFFu,
                  hostOrderAddress & 0xFFu);
    return text;
}

std::optional<std::uint32_t> ParseDottedAddress(const std::string& text)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return std::nullopt;
    // inet_pton stores network byte order; the conversion puts the first octet in the highest
    // byte, as DottedAddress expects.
    return ntohl(parsed.s_addr);
}

std::optional<std::string> ApplyProductText(CDevice& device, const ProductTextReader& read,
                                            std::string* serialOut)
{
    std::optional<std::string> name = read(device, kProductNamePath);
    if (!name)
        return std::nullopt;
    device.description = *name;
    // The serial is an extra: without it the name alone is returned and serialOut keeps what it
    // held.
    if (std::optional<std::string> serial = read(device, kProductSerialPath)) {
        device.description = WithParenthesis(device.description, *serial);
        if (serialOut != nullptr)
            *serialOut = *serial;
    }
    return device.description;
}

std::string ShortHostName(const std::string& hostName)
{
    const std::size_t dot = hostName.find('.');
    if (dot == std::string::npos || dot == 0)
        return hostName;
    return hostName.substr(0, dot);
}

std::optional<std::string> ApplyHostName(CDevice& device, const ReverseLookup& lookup)
{
    std::optional<std::string> hostName = lookup(device.address);
    if (!hostName)
        return std::nullopt;
    // The description keeps the full host name; only the label is cut at the first dot.
    device.description = *hostName;
    return WithParenthesis(ShortHostName(*hostName), device.address);
}

std::string GeneratedHostName(const std::string& serial,
                              const std::optional<std::array<std::uint8_t, 6>>& adapterHardwareAddress)
{
    // Serial 12345678 gives ROVOV5678.
    if (!serial.empty())
        return "ROVOV" + (serial.size() > 4 ? serial.substr(serial.size() - 4) : serial);
    if (!adapterHardwareAddress)
        return {};
    // Bytes 0x04 and 0xD2 make 4 * 256 + 210 = 1234, so ROVOV1234; small numbers are padded to
    // four digits, and the largest, 65535, takes five.
    const unsigned number = (*adapterHardwareAddress)[4] * 256u + (*adapterHardwareAddress)[5];
    char text[16];
    std::snprintf(text, sizeof text, "ROVOV%04u", number);
    return text;
}

std::unique_ptr<CDevice> MakeManualEntry(std::uint32_t hostOrderAddress)
{
    auto device = std::make_unique<CDevice>();
    device->name = kManualEntryName;
    device->interfaceIndex = 0;
    device->useFrameHeader = 1;
    device->address = DottedAddress(hostOrderAddress);
    device->description = WithParenthesis(device->name, device->address);
    return device;
}

std::unique_ptr<CDevice> MakeScanHit(const std::string& trimmedName, const std::string& address)
{
    auto device = std::make_unique<CDevice>();
    device->name = trimmedName;
    device->description = kNetworkCameraDescription;
    device->address = address;
    device->isLocal = false;
    device->useFrameHeader = 0;
    return device;
}

std::string ScanHitLabel(const CDevice& device, bool productAnswered)
{
    return WithParenthesis(productAnswered ? device.description.get() : device.name, device.address);
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The cast matters: std::isspace is undefined for negative char values. In an all-blank text
    // first meets last and the result is empty.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}
