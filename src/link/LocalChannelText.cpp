/*
 * Picks operator wording for the result of a local exchange, with one phrase for errno values that
 * mean the same to the operator. The link's own constants are matched whole, the kernel's answers
 * as negated errno values.
 */
#include "LocalChannelText.h"

#include "LinkResult.h"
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
        // A result of -EACCES with "/dev/video0" names that node; an empty node falls back to the
        // general words.
        return "no permission to use " + NodeOr(deviceNode, "the camera's device node") +
               " (the user must be in the video group)";
    case -EBUSY: return "the camera's control channel is busy with another request";
    case -ENOENT: return "the camera or its control channel is not there";
    case -ENODEV:
    case -ENXIO: return "the camera is gone";
    case -ENOTTY:
    case -EINVAL: return "the device does not take the camera's control requests";
    // The sign is turned back because strerror takes the positive errno value.
    default: return result < 0 ? std::strerror(-result) : "success";
    }
}
