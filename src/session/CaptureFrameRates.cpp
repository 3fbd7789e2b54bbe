/*
 * Turns the frame-rate changes into tasks for the session's worker. Each one runs against the
 * capture object under the worker's stop token, publishes the resulting facts, and posts back to
 * the user-interface thread only if there are messages to show.
 */
#include "CaptureFrameRates.h"

#include "IFrameServices.h"
#include "SessionWorker.h"

CaptureFrameRates::CaptureFrameRates(CVMR_Capture& capture, SessionWorker& worker, IFrameServices& frame)
    : capture_(capture), worker_(worker), frame_(frame)
{
}

CaptureFrameRates::~CaptureFrameRates() = default;

void CaptureFrameRates::SetFrameRate(double hertz)
{
    OnGraph([hertz](CVMR_Capture& capture) { capture.SetFrameRate(hertz); });
}

void CaptureFrameRates::StopGraph()
{
    OnGraph([](CVMR_Capture& capture) { capture.StopGraph(); });
}

void CaptureFrameRates::StartStream()
{
    OnGraph([](CVMR_Capture& capture) { capture.StartStream(); });
}

void CaptureFrameRates::OnGraph(std::function<void(CVMR_Capture&)> work)
{
    CVMR_Capture& capture = capture_;
    IFrameServices& frame = frame_;
    // The task captures the capture object and frame by reference rather than this, so it may run
    // after this object is gone, but both must outlive it.
    worker_.Post([&capture, &frame, work = std::move(work), alive = std::weak_ptr<int>(alive_)](std::stop_token stop) {
        capture.SetStopToken(stop);
        work(capture);
        const std::vector<std::string> messages = capture.Publish().messages;
        capture.SetStopToken({});
        if (messages.empty())
            return;
        frame.PostToUiThread([&frame, alive, messages] {
            // An expired alive_ drops only the message boxes; the change itself has already been
            // made.
            if (alive.expired())
                return;
            for (const std::string& text : messages)
                frame.ShowMessage(text);
        });
    });
}
