/*
 * Wraps the ioctls and reads of one open FireWire device file for an FCP exchange. GetBus
 * announces the ABI version and yields the node ID and generation that SendWriteBlock needs, and
 * AllocateResponseRegister must succeed before the command goes out, or the camera's answer does
 * not reach this descriptor. ReadEvent then delivers raw bytes for ParseFirewireEvent, and a
 * request among them is acknowledged with SendResponse by its handle. Failures come back as
 * negative errno values.
 */
#include "FirewireCdev.h"

#include <cerrno>
#include <linux/firewire-cdev.h>
#include <linux/firewire-constants.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The ABI version we speak: 4 brings FW_CDEV_EVENT_REQUEST2, which names the sender.
constexpr std::uint32_t kCdevAbiVersion = 4;
// Room for the largest event FCP brings: a request header and a whole FCP frame.
constexpr std::size_t kEventBufferSize = 64 + kFcpFrameMax + 512;

// The kernel's structs carry user addresses as 64-bit integers, whatever the pointer size of the
// process.
std::uint64_t Pointer(const void* p)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Repeats a call that a signal interrupted. A positive ioctl result is folded into 0, so callers
// need to test for negative values alone.
int Control(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

}  // namespace

std::unique_ptr<FirewireCdev> FirewireCdev::Open(const std::string& node, int& status)
{
    std::optional<LockedDeviceNode> locked = LockedDeviceNode::Open(node, status);
    if (!locked)
        return nullptr;
    return std::unique_ptr<FirewireCdev>(new FirewireCdev(std::move(*locked)));
}

int FirewireCdev::GetBus(FcpBus& bus)
{
    fw_cdev_event_bus_reset reset{};
    fw_cdev_get_info info{};
    info.version = kCdevAbiVersion;
    // The kernel fills reset through this address during the call, so it must live until the ioctl
    // returns.
    info.bus_reset = Pointer(&reset);
    if (const int status = Control(node_.Descriptor(), FW_CDEV_IOC_GET_INFO, &info); status < 0)
        return status;
    bus = {info.card, reset.node_id, reset.generation};
    return 0;
}

int FirewireCdev::AllocateResponseRegister()
{
    fw_cdev_allocate allocate{};
    allocate.offset = kFcpResponseRegister;
    allocate.length = kFcpFrameMax;
    // The region is exactly as long as the range asked for, so the kernel can place it at the
    // response register or fail, but not elsewhere.
    allocate.region_end = kFcpResponseRegister + kFcpFrameMax;
    return Control(node_.Descriptor(), FW_CDEV_IOC_ALLOCATE, &allocate);
}

// Success means the request was queued. Its outcome arrives later as a Response event carrying the
// same closure, and a stale generation makes the write fail instead of reaching another node.
int FirewireCdev::SendWriteBlock(std::uint64_t offset, std::span<const std::uint8_t> data, std::uint32_t generation,
                                 std::uint64_t closure)
{
    fw_cdev_send_request request{};
    request.tcode = TCODE_WRITE_BLOCK_REQUEST;
    request.length = static_cast<std::uint32_t>(data.size());
    request.offset = offset;
    request.closure = closure;
    request.data = Pointer(data.data());
    request.generation = generation;
    return Control(node_.Descriptor(), FW_CDEV_IOC_SEND_REQUEST, &request);
}

int FirewireCdev::SendResponse(std::uint32_t handle)
{
    fw_cdev_send_response response{};
    response.rcode = RCODE_COMPLETE;
    response.handle = handle;
    return Control(node_.Descriptor(), FW_CDEV_IOC_SEND_RESPONSE, &response);
}

int FirewireCdev::ReadEvent(std::vector<std::uint8_t>& event, std::chrono::milliseconds wait)
{
    pollfd watched{node_.Descriptor(), POLLIN, 0};
    // poll takes a negative timeout as endless, so a wait that has already run out becomes 0, an
    // immediate check.
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(wait.count(), 0)));
    if (ready < 0)
        return errno == EINTR ? 0 : -errno;  // an interrupted wait: the caller asks again
    if (ready == 0)
        return -ETIMEDOUT;
    if (watched.revents & (POLLHUP | POLLERR))
        return -ENODEV;  // the node went away
    event.resize(kEventBufferSize);
    const ssize_t count = ::read(node_.Descriptor(), event.data(), event.size());
    if (count < 0) {
        event.clear();
        return errno == EAGAIN || errno == EINTR ? 0 : -errno;
    }
    // Cut to what was read, since ParseFirewireEvent and the payload length rely on the vector's
    // size.
    event.resize(static_cast<std::size_t>(count));
    return 0;
}
