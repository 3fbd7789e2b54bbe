/*
 * Plays a camera's stream for a command-line program by polling: the stream is built, then
 * WaitUntil alternates between running posted work, testing a condition and sleeping. Graph events
 * end up in ended_ and endReason_, which cut the waiting short and tell the caller why. The option
 * parser and the temperature scale reader stand apart from the session; the parser has to run
 * first, since it fills in the port the session is constructed with.
 */
#include "CtlVideoSession.h"

#include "LinkSettings.h"
#include "NetworkResourceExchange.h"

#include <cstdio>
#include <thread>

void CtlThreadServices::PostToUiThread(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
}

void CtlThreadServices::ShowMessage(const std::string& text)
{
    std::fprintf(stderr, "vexo-ctl: %s\n", text.c_str());
}

void CtlThreadServices::RunPosted()
{
    // The lock covers taking the work but not running it, so work may itself post more without
    // deadlock. The loop runs that too and returns once the queue is empty.
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty())
                return;
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        work();
    }
}

// thread_ is declared before videoCapture_, so the services exist before the capture gets them and
// outlive it. The handler keeps this, which stays valid because the mutex inside thread_ makes the
// session impossible to copy or move.
CtlVideoSession::CtlVideoSession(std::uint16_t rtspPort) : videoCapture_(thread_, rtspPort)
{
    videoCapture_.SetGraphEventHandler([this](const GraphEvent& event) {
        // A warning changes nothing here; any other kind marks the stream ended, and ended_ is
        // never cleared again.
        if (event.kind == GraphEvent::Kind::Warning)
            return;
        ended_ = true;
        endReason_ = event.kind == GraphEvent::Kind::Error ? event.text : "the camera ended its stream";
    });
}

bool CtlVideoSession::Play(const Options& options, std::string& error)
{
    std::int32_t index = -1;
    if (!options.format.empty()) {
        // The formats are known once the camera has described its stream.
        videoCapture_.SetMessagesQuiet(true);
        // Built with -1, no format chosen, to learn the names; the build further down uses the
        // index found among them.
        if (Failed(videoCapture_.BuildNetworkGraph(options.address, nullptr, false, -1))) {
            error = videoCapture_.LastMessage();
            return false;
        }
        videoCapture_.SetMessagesQuiet(false);
        for (std::size_t i = 0; i < videoCapture_.FormatNames().size(); ++i) {
            const std::string& name = videoCapture_.FormatNames()[i];
            // A prefix takes the first name that matches, which is what index < 0 ensures;
            // otherwise the whole name must be equal.
            if (options.formatIsPrefix ? index < 0 && name.rfind(options.format, 0) == 0 : name == options.format)
                index = static_cast<std::int32_t>(i);
        }
        if (index < 0) {
            error = "the camera has no format \"" + options.format + "\"; it has:";
            for (const std::string& name : videoCapture_.FormatNames())
                error += " \"" + name + "\"";
            return false;
        }
    }
    videoCapture_.SetMessagesQuiet(true);
    const VideoResult result = videoCapture_.BuildNetworkGraph(options.address, nullptr, false, index);
    videoCapture_.SetMessagesQuiet(false);
    if (Failed(result)) {
        error = videoCapture_.LastMessage().empty() ? "the stream cannot be played" : videoCapture_.LastMessage();
        return false;
    }
    return true;
}

bool CtlVideoSession::PlayUntilFirstPicture(const Options& options)
{
    constexpr auto kFirstPictureLimit = std::chrono::seconds(10);
    std::string error;
    if (!Play(options, error)) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", options.address.c_str(), error.c_str());
        return false;
    }
    if (!WaitUntil([this] { return videoCapture_.FramesArrived() > 0; }, kFirstPictureLimit)) {
        std::fprintf(stderr, "vexo-ctl: %s: no picture within %lld s\n", options.address.c_str(),
                     static_cast<long long>(kFirstPictureLimit.count()));
        return false;
    }
    return true;
}

bool CtlVideoSession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        thread_.RunPosted();
        // Tested after the posted work, which may have changed the outcome, and before the limits,
        // so a condition met in the last round still counts and even a zero limit gets one test.
        if (condition())
            return true;
        if (ended_ || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<std::vector<std::string>> TakeVideoOptions(const std::vector<std::string>& arguments,
                                                         CtlVideoSession::Options& options, std::string& error)
{
    std::vector<std::string> rest;
    // The link settings give the default port, which an explicit --rtsp-port then replaces.
    options.rtspPort = static_cast<std::uint16_t>(CurrentLinkSettings().rtspPort);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--rtsp-port" || argument == "--format" || argument == "--seconds";
        if (!takesValue) {
            rest.push_back(argument);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (argument == "--format") {
            options.format = value;
        } else if (argument == "--rtsp-port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // A number too large for long comes back as the largest long, so the range test
            // refuses it too.
            if (value.empty() || *end != '\0' || port < 1 || port > 65535) {
                error = "--rtsp-port needs a port from 1 to 65535";
                return std::nullopt;
            }
            options.rtspPort = static_cast<std::uint16_t>(port);
        } else {
            // ADDRESS FILE --format X --seconds 60 leaves ADDRESS FILE --seconds 60, four words in
            // their order.
            rest.push_back(argument);  // the subcommand's own
            rest.push_back(value);
        }
    }
    return rest;
}

TemperatureScale CameraTemperatureScale(const std::string& address)
{
    const auto read = [&](const char* path) -> std::optional<std::int32_t> {
        ResourceValuePtr value;
        if (NetworkResourceGet(address, 0, path, value) != 0 || !value ||
            (value->type != kResourceTypeByte && value->type != kResourceTypeInt))
            return std::nullopt;
        return static_cast<std::int32_t>(value->payload.integer);
    };
    const std::optional<std::int32_t> active = read(".tlut.active");
    // The format is asked for only when active is known and nonzero, which spares a second
    // exchange.
    return ScaleFromCamera(active, active && *active ? read(".tlut.format") : std::nullopt);
}
