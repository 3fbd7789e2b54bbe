/*
 * Turns focus, adjust and freeze clicks into resource writes, choosing the path and the kind of
 * value by the generation of the camera selected at that moment. The toggle and running flags
 * record what was last sent, not what the camera confirmed, and they are not kept per camera.
 */
#include "CameraCommands.h"

#include "CDevice.h"
#include "CameraResources.h"
#include "ICameraWriter.h"

#include <utility>

namespace {

bool IsNewer(const CDevice& device)
{
    return device.useFrameHeader == 1;
}

}  // namespace

CameraCommands::CameraCommands(ICameraWriter& writer) : writer_(writer) {}

void CameraCommands::OnAutoFocus()
{
    const CDevice* device = writer_.currentDevice();
    if (device == nullptr)
        return;
    writer_.SetByteResource(IsNewer(*device) ? CameraResource::FocusAutoNewer : CameraResource::FocusAutoOlder, 1);
}

void CameraCommands::OnFocusButton(FocusDirection direction, bool pressed)
{
    const CDevice* device = writer_.currentDevice();
    // Has to run before the held flag changes. If Far came up while no camera was selected and is
    // now pressed again, the old stop goes out first and then the new start; with the flag set
    // first, neither would be written.
    if (device != nullptr)
        StopReleasedMotors(IsNewer(*device));
    (direction == FocusDirection::Far ? farHeld_ : nearHeld_) = pressed;
    if (device == nullptr)
        return;
    bool& running = direction == FocusDirection::Far ? focusFarRunning : focusNearRunning;
    // A repeated press, or the release of a motor already stopped, writes nothing.
    if (pressed == running)
        return;
    running = pressed;
    const int speed = !pressed ? kFocusStop : direction == FocusDirection::Far ? kFocusFar : kFocusNear;
    // The path follows the device selected now, so a stop goes to the camera shown at release.
    writer_.SetIntResource(FocusPath(IsNewer(*device)), speed);
}

void CameraCommands::StopReleasedMotors(bool newer)
{
    for (auto [running, held] : {std::pair{&focusFarRunning, farHeld_}, std::pair{&focusNearRunning, nearHeld_}}) {
        if (*running && !held) {
            *running = false;
            writer_.SetIntResource(FocusPath(newer), kFocusStop);
        }
    }
}

void CameraCommands::OnAdjustToggle()
{
    const CDevice* device = writer_.currentDevice();
    if (device == nullptr)
        return;
    if (IsNewer(*device))
        writer_.SetStringResource(CameraResource::AdjustModeNewer, adjustState ? "auto" : "manual");
    else
        writer_.SetByteResource(CameraResource::AdjustAutoOlder, adjustState ? 1 : 0);
    adjustState = !adjustState;
}

void CameraCommands::OnFreezeToggle()
{
    const CDevice* device = writer_.currentDevice();
    if (device == nullptr)
        return;
    // Newer cameras have one resource per direction, each written with 1; older ones have a single
    // resource that gets 0 on the first click and 1 on the second.
    if (IsNewer(*device))
        writer_.SetByteResource(freezeState ? CameraResource::LiveNewer : CameraResource::FreezeNewer, 1);
    else
        writer_.SetByteResource(CameraResource::FreezeOlder, freezeState ? 1 : 0);
    freezeState = !freezeState;
}
