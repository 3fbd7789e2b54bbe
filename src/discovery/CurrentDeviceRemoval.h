#pragma once

#include <functional>
#include <memory>

class DeviceList;
class IFrameServices;

// What the window does when the current device leaves the device list, as the window's own
// steps on the user-interface thread.
struct CurrentRemovalSteps {
    // Stops playback of the device that went (its graph torn down).
    std::function<void()> stopPlayback;
    // Disables the format bar's format, frame-rate and temperature-format boxes.
    std::function<void(bool playbackStopped)> disableFormatBoxes;
};

// Sets the list's current-removed hook so that the steps run on the user-interface thread in
// the order the source of the removal asks for:
// - a source that stops playback (an unplugged camera adapter or capture device): playback
//   stopped, then the current device cleared, then the boxes disabled; nothing at all when
//   another device has been made current before the user-interface thread got to it;
// - any other source (a DNS-SD goodbye): the list has cleared the current device already; the
//   boxes are disabled and playback goes on.
//
// Threading: the hook runs under deviceLock on whichever thread removed the record and only
// posts; the steps run on the user-interface thread.
void HandCurrentRemovalToUiThread(DeviceList& devices, std::shared_ptr<IFrameServices> frame,
                                  CurrentRemovalSteps steps);
