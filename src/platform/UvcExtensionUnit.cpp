/*
 * Sends extension unit requests to a camera through its locked V4L2 node, which the object owns
 * once Open succeeds.
 */
#include "UvcExtensionUnit.h"

#include <cerrno>
#include <limits>
#include <linux/uvcvideo.h>
#include <sys/ioctl.h>

std::unique_ptr<UvcExtensionUnit> UvcExtensionUnit::Open(const std::string& node, std::uint8_t unitId, int& status)
{
    std::optional<LockedDeviceNode> locked = LockedDeviceNode::Open(node, status);
    if (!locked)
        return nullptr;
    return std::unique_ptr<UvcExtensionUnit>(new UvcExtensionUnit(std::move(*locked), unitId));
}

int UvcExtensionUnit::Query(std::uint8_t request, std::uint8_t selector, std::span<std::uint8_t> data)
{
    // The kernel's size field has 16 bits: a span of 65536 bytes would be passed as 0.
    if (data.size() > std::numeric_limits<std::uint16_t>::max())
        return -EINVAL;
    uvc_xu_control_query query{};
    query.unit = unitId_;
    query.selector = selector;
    query.query = request;
    query.size = static_cast<std::uint16_t>(data.size());
    // The kernel works on the caller's buffer directly, so an answer lands in data.
    query.data = data.data();
    int result = 0;
    do {
        result = ::ioctl(node_.Descriptor(), UVCIOC_CTRL_QUERY, &query);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}
