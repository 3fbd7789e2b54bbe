#include "LocalChannelText.h"

#include "LinkResult.h"
#include "LocalRequestBlock.h"
#include "LocalResourceChannel.h"

#include <cerrno>
#include <cstring>

namespace {

std::string NodeOr(const std::string& deviceNode, const char* fallback)
{
    return deviceNode.empty() ? fallback : deviceNode;
}

}  // namespace

std::string LocalFailureReason(int result, const std::string& deviceNode)
{
    switch (result) {
    case kLinkGeneralFailure: return "the camera is not playing";
    case kLocalNoInterface: return "the camera offers no control channel on this system";
    case -EACCES:
    case -EPERM:
        return "no permission to use " + NodeOr(deviceNode, "the camera's device node") +
               " (the user must be in the video group)";
    case -EBUSY: return "the camera's control channel is busy with another request";
    case -ENOENT: return "the camera or its control channel is not there";
    case -ENODEV:
    case -ENXIO: return "the camera is gone";
    case -ENOTTY:
    case -EINVAL: return "the device does not take the camera's control requests";
    default: return result < 0 ? std::strerror(-result) : "success";
    }
}

std::string AvcNoAnswerReason(const std::uint8_t* block)
{
    const std::uint8_t kind = block[kLocalMessageOffset];
    if (kind == 0x02 || kind == 0x12 || kind == 0xFF)
        return {};
    switch (block[0] & 0x0F) {
    case 0x08: return "the camera does not implement the command";
    case 0x0A: return "the camera rejected the command";
    default: return block[0] < 0x08 ? "the camera did not answer" : "the camera's answer is malformed";
    }
}
