#include "CurrentDeviceRemoval.h"

#include "DeviceList.h"
#include "IFrameServices.h"

namespace {

void StopClearDisable(DeviceList& devices, const CurrentRemovalSteps& steps)
{
    if (!devices.IsCurrentDeviceRemoved())
        return;  // another device was selected meanwhile; selecting it stopped the old playback
    steps.stopPlayback();
    devices.ClearRemovedCurrentDevice();
    steps.disableFormatBoxes(true);
}

}  // namespace

void HandCurrentRemovalToUiThread(DeviceList& devices, std::shared_ptr<IFrameServices> frame,
                                  CurrentRemovalSteps steps)
{
    auto shared = std::make_shared<const CurrentRemovalSteps>(std::move(steps));
    devices.SetCurrentRemovedHook([&devices, frame = std::move(frame), shared](bool stopPlayback) {
        // Under deviceLock, possibly on a worker thread: only post.
        frame->PostToUiThread([&devices, shared, stopPlayback] {
            if (stopPlayback)
                StopClearDisable(devices, *shared);
            else
                shared->disableFormatBoxes(false);
        });
    });
}
