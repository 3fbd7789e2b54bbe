/*
 * Runs a command exchange as one write followed by a loop over incoming events. Open gets the
 * device file and Over prepares it, reading the bus state before claiming the response register;
 * SendRawCommand then builds the padded frame and hands it to Send and AwaitResponse. Sending and
 * matching share bus_, so the loop updates it on a bus reset and before a resend.
 */
#include "FirewireFcp.h"

#include <algorithm>
#include <cerrno>
#include <vector>

std::unique_ptr<FirewireFcp> FirewireFcp::Open(const std::string& node, int& status)
{
    std::unique_ptr<FirewireCdev> cdev = FirewireCdev::Open(node, status);
    if (!cdev)
        return nullptr;
    return Over(std::move(cdev), status);
}

std::unique_ptr<FirewireFcp> FirewireFcp::Over(std::unique_ptr<IFirewireCdev> cdev, int& status, Clock clock)
{
    FcpBus bus;
    status = cdev->GetBus(bus);
    if (status == 0)
        status = cdev->AllocateResponseRegister();
    if (status < 0)
        return nullptr;
    return std::unique_ptr<FirewireFcp>(new FirewireFcp(std::move(cdev), bus, std::move(clock)));
}

int FirewireFcp::SendRawCommand(std::uint32_t length, std::span<std::uint8_t> block)
{
    // A length beyond the block is cut to the block's size, so the copy below cannot read past its
    // end.
    const std::uint32_t carried = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(block.size()));
    const std::size_t written = FcpWriteLength(carried);
    if (written == 0)
        return -EINVAL;
    // The frame as sent: the command, zeros up to the next quadlet, nothing beyond the register.
    std::vector<std::uint8_t> command(written, 0);
    std::copy_n(block.begin(), std::min<std::size_t>(carried, written), command.begin());
    if (const int status = Send(command); status < 0)
        return status;
    return AwaitResponse(command, block);
}

int FirewireFcp::Send(std::span<const std::uint8_t> command)
{
    return cdev_->SendWriteBlock(kFcpCommandRegister, command, bus_.generation, kCommandClosure);
}

int FirewireFcp::AwaitResponse(std::span<const std::uint8_t> command, std::span<std::uint8_t> block)
{
    // The deadline is a point in time, so unrelated events use up the wait instead of restarting
    // it; only an interim response or the resend sets a new one.
    auto deadline = clock_() + kFcpFirstResponseWait;
    bool resent = false;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        // The cast drops fractions: with 0.9 ms left the count is 0 and the exchange times out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_());
        if (left.count() <= 0)
            return -ETIMEDOUT;
        if (const int read = cdev_->ReadEvent(bytes, left); read < 0)
            return read;
        const std::optional<FirewireEvent> event = ParseFirewireEvent(bytes);
        if (!event)
            continue;
        switch (event->kind) {
        case FirewireEvent::Kind::Request: {
            // Released before matching, because a final response leaves the loop at once.
            cdev_->SendResponse(event->handle);  // every incoming write is released
            const FcpMatch match = MatchFcpResponse(*event, bus_, command);
            if (match == FcpMatch::Final) {
                PlaceFcpResponse(event->data, block);
                return 0;
            }
            if (match == FcpMatch::Interim)
                deadline = clock_() + kFcpFinalResponseWait;
            break;
        }
        case FirewireEvent::Kind::Response: {
            if (event->closure != kCommandClosure)
                break;
            const int status = FcpRcodeStatus(event->rcode);
            // The first -EAGAIN reads the new generation, which Send takes from bus_, and writes
            // the same frame again. A second one finds resent set and is returned to the caller. A
            // status of 0 only ends the write, so the loop goes on waiting for the response.
            if (status == -EAGAIN && !resent) {
                resent = true;
                if (const int refreshed = cdev_->GetBus(bus_); refreshed < 0)
                    return refreshed;
                if (const int sent = Send(command); sent < 0)
                    return sent;
                deadline = clock_() + kFcpFirstResponseWait;
            } else if (status < 0) {
                return status;
            }
            break;
        }
        case FirewireEvent::Kind::BusReset:
            bus_.nodeId = event->bus.nodeId;
            bus_.generation = event->bus.generation;
            break;
        case FirewireEvent::Kind::Other: break;
        }
    }
}
