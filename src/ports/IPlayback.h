#pragma once

// Playback as the device list and the Devices menu see it. User-interface thread only.
class IPlayback {
public:
    virtual ~IPlayback() = default;
    // Stops playback of the current device and tears its graph down; sets the stopped flag.
    virtual void OnStop() = 0;
    // Builds and runs the graph of the current device.
    virtual void PlaySelectedDevice() = 0;
    virtual void SetStopped(bool stopped) = 0;
    virtual bool IsStopped() const = 0;
};
