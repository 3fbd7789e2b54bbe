/*
 * Opens the ways to a locally attached camera from the copied facts. Only the extension unit can
 * carry a request here: the pin property set opens but declines reads, which moves
 * LocalResourceExchange on to the AV/C transport, where the request ends with kLocalNoInterface.
 */
#include "LinuxCaptureDriver.h"

#include "LocalResourceChannel.h"
#include "UvcExtensionUnit.h"

namespace {

// Linux has no capture-pin property sets: the set is there and supports nothing.
class UnsupportedPinPropertySet : public IPinPropertySet {
public:
    bool SupportsGet() override { return false; }
    int Get(const Buffer&, Buffer&) override { return kLocalNoInterface; }
};

}  // namespace

int LinuxCaptureDriver::OpenExtensionUnit(std::unique_ptr<IExtensionUnit>& unit)
{
    if (facts_.extensionDeviceNode.empty())
        return kLocalNoInterface;
    int status = 0;
    unit = UvcExtensionUnit::Open(facts_.extensionDeviceNode, facts_.extensionUnitId, status);
    // The status counts only when no unit came back; with a unit the result is 0.
    return unit ? 0 : status;
}

int LinuxCaptureDriver::OpenPinPropertySet(std::unique_ptr<IPinPropertySet>& set)
{
    set = std::make_unique<UnsupportedPinPropertySet>();
    return 0;
}

int LinuxCaptureDriver::OpenAvcTransport(std::unique_ptr<IAvcTransport>&)
{
    return kLocalNoInterface;
}
