#include "KeyFailureNotice.h"

#include "CDevice.h"

namespace {

// The name the operator knows the camera by: its product text, else its address, else the
// record's key.
std::string CameraName(const CDevice& device)
{
    for (std::string text : {device.description.get(), device.address.get(), device.name})
        if (!text.empty())
            return text;
    return "The camera";
}

}  // namespace

std::string KeyFailureText(const CDevice& device, int result)
{
    if (result > 0)
        return CameraName(device) + " refused the key (code " + std::to_string(result) + ")";
    return CameraName(device) + " does not answer the keys";
}

std::optional<std::string> KeyFailureNotice::OnResult(const CDevice& device, int result)
{
    if (result == 0) {
        failingDevice_ = nullptr;
        return std::nullopt;
    }
    if (failingDevice_ == &device)
        return std::nullopt;
    failingDevice_ = &device;
    return KeyFailureText(device, result);
}
