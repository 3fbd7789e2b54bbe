/*
 * Stands in for the camera and the media graph, so that code using the video interfaces can be
 * tested without either. Tests fill in public fields to script the answers, pass the fakes on
 * through the interfaces, and afterwards read what was applied or called. The source and the media
 * control hold only references, so the configuration and the log must outlive them.
 */
#pragma once

#include "CVMR_Capture.h"
#include "IFrameServices.h"
#include "RecordingFrameServices.h"
#include "IMediaControl.h"
#include "IStreamConfig.h"
#include "IVideoSource.h"

#include <optional>
#include <string>
#include <vector>


using RecordingFrame = RecordingFrameServices;

// A stream configuration with scripted capabilities; nullopt entries cannot be read.
class FakeStreamConfig : public IStreamConfig {
public:
    std::vector<std::optional<Capability>> capabilities;
    std::int32_t capsBlockSize = kVideoCapsBlockSize;
    std::optional<Capability> current;  // none: the current format cannot be read
    std::vector<Capability> applied;

    VideoResult GetNumberOfCapabilities(std::int32_t& count, std::int32_t& blockSize) override
    {
        // Unreadable entries are counted too, so a caller meets them as failures of GetStreamCaps
        // at their index.
        count = static_cast<std::int32_t>(capabilities.size());
        blockSize = capsBlockSize;
        return kVideoOk;
    }
    VideoResult GetStreamCaps(std::int32_t index, Capability& capability) override
    {
        // A bad index and a nullopt entry fail alike and leave the caller's capability untouched.
        if (index < 0 || index >= static_cast<std::int32_t>(capabilities.size()) || !capabilities[index])
            return kVideoFail;
        capability = *capabilities[index];
        return kVideoOk;
    }
    VideoResult GetFormat(Capability& format) override
    {
        if (!current)
            return kVideoFail;
        format = *current;
        return kVideoOk;
    }
    VideoResult SetFormat(const Capability& format) override
    {
        // Each format set is recorded in order and also becomes current, so GetFormat succeeds
        // from then on even if it was scripted to fail.
        applied.push_back(format);
        current = format;
        return kVideoOk;
    }
};

// A source that is only its stream configuration (no element).
class FakeSource : public IVideoSource {
public:
    explicit FakeSource(FakeStreamConfig& config) : config(config) {}
    GstElement* Element() override { return nullptr; }
    IStreamConfig* StreamConfig() override { return &config; }
    bool ConnectTo(GstElement*) override { return false; }
    FakeStreamConfig& config;
};

// Run/pause/stop with scripted results; every call is logged.
struct MediaControlLog {
    std::vector<std::string> calls;
    VideoResult runResult = kVideoOk;
    VideoResult pauseResult = kVideoOk;
};
class FakeMediaControl : public IMediaControl {
public:
    explicit FakeMediaControl(MediaControlLog& log) : log(log) {}
    // The call is logged before the scripted result is returned, so failed calls appear in the log
    // as well.
    VideoResult Run() override { log.calls.push_back("Run"); return log.runResult; }
    VideoResult Pause() override { log.calls.push_back("Pause"); return log.pauseResult; }
    VideoResult Stop() override { log.calls.push_back("Stop"); return kVideoOk; }
    MediaControlLog& log;
};

// By default the size is 0 x 0 with a plain video info header. Members not set here keep the
// defaults of Capability.
inline Capability MakeCapability(const char* fourCC, std::int32_t width = 0, std::int32_t height = 0,
                                 FormatType formatType = FormatType::VideoInfo,
                                 std::uint32_t formatSize = kVideoInfoHeaderSize)
{
    Capability capability;
    capability.subtype = MediaSubtype::FromFourCC(fourCC);
    capability.width = width;
    capability.height = height;
    capability.formatType = formatType;
    capability.formatSize = formatSize;
    return capability;
}
