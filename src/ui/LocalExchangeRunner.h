#pragma once

#include "LinuxCaptureDriver.h"

#include <cstdint>
#include <functional>
#include <string>

class IFrameServices;

// The window's local resource channel: carries a request block to the camera being played
// through its capture driver (LocalResourceExchange over LinuxCaptureDriver) and tells the
// operator in the status bar when nothing reached the camera or the camera did not answer;
// the caller gets the channel's result unchanged (a failed write still counts as accepted by
// the link's rules).
//
// A mute camera takes up to about 6.35 s to give up on. The exchange runs on a thread of its
// own while the window keeps painting and its timers and posted work run (RunWhileResponsive);
// input from the user waits. An exchange asked for while one is under way (from a timer or
// posted work) is refused at once with -EBUSY; one asked for from another thread than the
// window's fails with kLinkGeneralFailure (the graph belongs to the window's thread).
//
// Threading: user-interface thread; see above.
class LocalExchangeRunner {
public:
    using FactsSource = std::function<LocalCaptureFacts()>;
    // How an exchange is carried out and waited for; replaceable for tests.
    using Exchange = std::function<int(std::uint32_t length, ILocalCaptureDriver& driver, std::uint8_t* block)>;
    using Wait = std::function<int(const std::function<int()>& work)>;

    LocalExchangeRunner(FactsSource facts, IFrameServices& frame);
    void SetExchange(Exchange exchange) { exchange_ = std::move(exchange); }
    void SetWait(Wait wait) { wait_ = std::move(wait); }

    int Run(std::uint32_t length, std::uint8_t* block);

private:
    void Report(int result, const LocalCaptureFacts& facts, const std::uint8_t* block);

    FactsSource facts_;
    IFrameServices& frame_;
    Exchange exchange_;
    Wait wait_;
    bool busy_ = false;
};

// The status-bar text after an exchange; empty when the camera answered.
std::string LocalExchangeStatusText(int result, const LocalCaptureFacts& facts, const std::uint8_t* block);
