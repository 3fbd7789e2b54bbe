#pragma once

#include "LinuxCaptureDriver.h"

#include <cstdint>
#include <functional>
#include <string>

class IFrameServices;

// The local resource channel of the camera being played: carries a request block to the camera
// through its capture driver (LocalResourceExchange over LinuxCaptureDriver) and tells the
// operator in the status bar when nothing reached the camera or the camera did not answer; the
// caller gets the channel's result unchanged (a failed write still counts as accepted by the
// link's rules).
//
// A mute camera takes up to about 6.35 s to give up on, so the window's requests run this on
// the camera session's worker with the channel's facts taken when the command was given; the key
// press or command that asked returns at once, and the status text is posted to the window when
// the exchange ends. There is no waiting loop and no busy flag: the worker runs one task at a
// time, so an exchange asked for while one is under way is queued behind it (FIFO, with the
// other requests of that camera) and runs when its turn comes. Stopping the worker ends the
// polling within its stop bound (the sleeps between polls watch the task's stop token).
//
// Threading: Run on any thread (it blocks that thread for the exchange); the status text is set
// directly on the user-interface thread and posted from any other.
class LocalExchangeRunner {
public:
    // How an exchange is carried out; replaceable for tests.
    using Exchange = std::function<int(std::uint32_t length, ILocalCaptureDriver& driver, std::uint8_t* block)>;

    explicit LocalExchangeRunner(IFrameServices& frame);
    void SetExchange(Exchange exchange) { exchange_ = std::move(exchange); }

    int Run(const LocalCaptureFacts& facts, std::uint32_t length, std::uint8_t* block);

private:
    void Report(int result, const LocalCaptureFacts& facts, const std::uint8_t* block);

    IFrameServices& frame_;
    Exchange exchange_;
};

// The status-bar text after an exchange; empty when the camera answered.
std::string LocalExchangeStatusText(int result, const LocalCaptureFacts& facts, const std::uint8_t* block);
