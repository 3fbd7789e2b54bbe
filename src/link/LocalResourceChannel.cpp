/*
 * Carries a request block to a locally attached camera and overwrites it with the answer.
 * LocalResourceExchange picks one way from what the driver offers, and a way that fails once
 * chosen is not replaced by the next. The extension unit is written once and then polled, while
 * the pin property gives its answer in a single read. A result of 0 or above says only that the
 * exchange ran; whether the camera answered must be read from the block.
 */
#include "LocalResourceChannel.h"

#include "LinkLog.h"
#include "LinkResult.h"
#include "LocalCaptureDriver.h"
#include "LocalRequestBlock.h"
#include "ThreadStop.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>

namespace {

using ControlBuffer = std::array<std::uint8_t, kExtensionControlSize>;

// Two leading zero bytes mean that no answer is there yet, so a poll that finds them goes on
// waiting.
bool Answered(const ControlBuffer& buffer)
{
    return buffer[0] != 0 || buffer[1] != 0;
}

int ExchangeThroughExtensionUnit(std::uint32_t length, ILocalCaptureDriver& capture, std::uint8_t* block,
                                 const ChannelSleep& sleep)
{
    std::unique_ptr<IExtensionUnit> unit;
    const int opened = capture.OpenExtensionUnit(unit);
    // A driver may report success and still hand over no unit; that counts as no interface, so the
    // code below can rely on the pointer.
    if (opened < 0 || !unit)
        return opened < 0 ? opened : kLocalNoInterface;
    ControlBuffer buffer{};
    // The AV/C header is not sent on this way. A block length of 18 sends 12 bytes and leaves the
    // other 244 zero; a length of 6 or less sends only zeros, because the test keeps the unsigned
    // subtraction from wrapping.
    const std::size_t requestLength =
        length > kLocalMessageOffset ? std::min<std::size_t>(length - kLocalMessageOffset, kExtensionControlSize) : 0;
    std::copy_n(block + kLocalMessageOffset, requestLength, buffer.begin());
    // The camera's answer to the write is its answer on the read: the write's own result is not judged.
    if (const int written = unit->Query(IExtensionUnit::kSetCurrent, kExtensionControlSelector, buffer); written < 0)
        qCDebug(lcLink) << "local channel: extension unit write:" << LocalResultText(written).c_str();

    int status = 0;
    auto pause = kExtensionFirstSleep;
    for (int poll = 0; poll < kExtensionPolls; ++poll) {
        status = unit->Query(IExtensionUnit::kGetCurrent, kExtensionControlSelector, buffer);
        // A failed read ends the polling at once and leaves the request in the block untouched.
        if (status < 0)
            return status;
        if (Answered(buffer))
            break;
        sleep(pause);
        // Apart from the time the queries take, the reads start at 0, 50, 150, 350, 750, 1550 and
        // 3150 ms.
        pause *= 2;
    }
    // Also reached when no poll was answered: the last buffer then replaces the request, so the
    // caller does not take its own request for an answer. The copy fills block offsets 6 to 261.
    std::copy(buffer.begin(), buffer.end(), block + kLocalMessageOffset);
    return status;
}

int ExchangeThroughPinProperty(std::uint32_t length, IPinPropertySet& set, std::uint8_t* block)
{
    IPinPropertySet::Buffer instance{};
    const std::uint32_t carried = std::min<std::uint32_t>(length, IPinPropertySet::kBufferSize - 4);
    // The length in the PC's byte order, little-endian.
    for (int i = 0; i < 4; ++i)
        instance[i] = static_cast<std::uint8_t>(length >> (8 * i));
    // The whole block travels here, AV/C header included, unlike on the extension unit's way.
    std::copy_n(block, carried, instance.begin() + 4);
    IPinPropertySet::Buffer answer{};
    const int status = set.Get(instance, answer);
    if (status >= 0) {
        std::uint32_t count = 0;
        for (int i = 0; i < 4; ++i)
            count |= static_cast<std::uint32_t>(answer[i]) << (8 * i);
        // The count comes from the driver, so it is capped at the 256 bytes that follow the length
        // field; a larger one would read past the answer buffer.
        count = std::min<std::uint32_t>(count, IPinPropertySet::kBufferSize - 4);
        std::copy_n(answer.begin() + 4, count, block);
    }
    return status;
}

}  // namespace

void SleepFor(std::chrono::milliseconds duration)
{
    // A task being stopped does not sleep out its polls: they then end at once unanswered.
    const std::stop_token stop = CurrentThreadStop();
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    // Nothing notifies this condition, and the predicate stays false so that a stray wake-up does
    // not shorten the sleep. Only the elapsed time or a stop request ends the wait.
    never.wait_for(lock, stop, duration, [] { return false; });
}

int LocalResourceExchange(std::uint32_t length, ILocalCaptureDriver* capture, std::uint8_t* block,
                          const ChannelSleep& sleep)
{
    if (capture == nullptr || !capture->HasGraph())
        return kLinkGeneralFailure;
    // Bounds the length by the block size, so the caller must pass a block of kLocalBlockSize
    // bytes even for a short request.
    length = std::min<std::uint32_t>(length, kLocalBlockSize);
    if (capture->HasExtensionUnit())
        return ExchangeThroughExtensionUnit(length, *capture, block, sleep);

    std::unique_ptr<IPinPropertySet> set;
    if (const int found = capture->OpenPinPropertySet(set); found < 0 || !set)
        return found < 0 ? found : kLocalNoInterface;
    if (set->SupportsGet())
        return ExchangeThroughPinProperty(length, *set, block);
    // Gives the property set back before the next way to the same camera is opened.
    set.reset();

    std::unique_ptr<IAvcTransport> transport;
    if (const int found = capture->OpenAvcTransport(transport); found < 0 || !transport)
        return found < 0 ? found : kLocalNoInterface;
    // The transport's verdict is not judged: a command that met no answer leaves the request
    // in the block, which the caller takes for neither a value nor a refusal.
    if (const int sent = transport->SendRawCommand(length, {block, kLocalBlockSize}); sent < 0)
        qCDebug(lcLink) << "local channel: raw AV/C command:" << LocalResultText(sent).c_str();
    return 0;
}

std::string LocalResultText(int result)
{
    if (result >= 0)
        return std::to_string(result) + " (success)";
    // The two constants are tested before strerror because, negated, they are no errno values.
    if (result == kLinkGeneralFailure)
        return "E_FAIL (no video graph)";
    if (result == kLocalNoInterface)
        return "E_NOINTERFACE (the driver offers no control channel)";
    return std::to_string(result) + " (" + std::strerror(-result) + ")";
}
