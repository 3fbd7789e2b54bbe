#pragma once

#include "FcpFrame.h"
#include "FirewireCdev.h"
#include "IAvcTransport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Raw AV/C commands to an IEEE-1394 camera through FCP on the camera's device file (/dev/fwN):
// the command frame is written to the camera's FCP command register in the current bus
// generation; the camera's response arrives as a write to this machine's FCP response register,
// which the object listens on (every incoming write is released with a response, ours or not).
// Only a write from the camera's node in the current generation that echoes the command's
// subunit, opcode and company identifier is taken. An INTERIM response extends the wait for the
// final one (kFcpFirstResponseWait, then kFcpFinalResponseWait); a bus reset on the way moves
// the camera's node ID along, and a write refused for a stale generation is sent once more.
//
// Threading: one exchange at a time on the thread that calls it; the device file stays locked
// (one user of the node among our programs) while the object lives.
class FirewireFcp : public IAvcTransport {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Marks the completion event of our own write among the events of the device file.
    static constexpr std::uint64_t kCommandClosure = 0xFC9;

    // Opens node ("/dev/fw1") under its lock and listens on the response register. None on
    // failure with status the negative errno (-ENOENT, -EACCES, -EBUSY...).
    static std::unique_ptr<FirewireFcp> Open(const std::string& node, int& status);
    // The same over any kernel interface (tests drive a fake one with a fake clock).
    static std::unique_ptr<FirewireFcp> Over(std::unique_ptr<IFirewireCdev> cdev, int& status,
                                             Clock clock = &std::chrono::steady_clock::now);

    int SendRawCommand(std::uint32_t length, std::span<std::uint8_t> block) override;

private:
    FirewireFcp(std::unique_ptr<IFirewireCdev> cdev, FcpBus bus, Clock clock)
        : cdev_(std::move(cdev)), bus_(bus), clock_(std::move(clock)) {}
    int Send(std::span<const std::uint8_t> command);
    int AwaitResponse(std::span<const std::uint8_t> command, std::span<std::uint8_t> block);

    std::unique_ptr<IFirewireCdev> cdev_;
    FcpBus bus_;
    Clock clock_;
};
