#pragma once

#include "CVMR_Capture.h"
#include "IUiThreadServices.h"
#include "ThermalMapping.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The user-interface thread of a program without a window is its own thread: posted work waits
// in a queue until that thread runs it (RunPosted), and messages go to standard error.
//
// Threading: PostToUiThread from any thread; the rest on the program's thread.
class CtlThreadServices : public IUiThreadServices {
public:
    void PostToUiThread(std::function<void()> work) override;
    void ShowMessage(const std::string& text) override;
    void RunPosted();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

// A network camera's stream played without a window, for the video subcommands: built on the
// program's thread, its graph events handled there while the subcommand waits.
class CtlVideoSession {
public:
    struct Options {
        std::string address;
        std::uint16_t rtspPort = 554;
        std::string format;  // a format's name as the player lists it; empty: the camera's default
        bool formatIsPrefix = false;  // format is the start of a name: the first format so named
    };

    explicit CtlVideoSession(std::uint16_t rtspPort);
    // Plays the camera's stream; false (and why, in error) when it cannot.
    bool Play(const Options& options, std::string& error);
    // Plays the camera's stream and waits for its first picture; false after printing why.
    bool PlayUntilFirstPicture(const Options& options);
    // Runs posted work until condition holds or the time is up; false at the time limit or when
    // the stream ended.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
    bool Ended() const { return ended_; }
    const std::string& EndReason() const { return endReason_; }
    CVMR_Capture& capture() { return videoCapture_; }

private:
    CtlThreadServices thread_;
    CVMR_Capture videoCapture_;
    bool ended_ = false;
    std::string endReason_;
};

// Common options of the video subcommands: "--rtsp-port N" and "--format NAME".
// Returns the remaining arguments; none (and the problem in error) on a bad option.
std::optional<std::vector<std::string>> TakeVideoOptions(const std::vector<std::string>& arguments,
                                                         CtlVideoSession::Options& options, std::string& error);

// The camera's temperature scale, as the window reads it when playing begins (".tlut.active",
// ".tlut.format"); the plain signal when the camera does not say.
TemperatureScale CameraTemperatureScale(const std::string& address);
