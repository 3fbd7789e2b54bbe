#include "CameraKeys.h"

#include "CDevice.h"
#include "CameraFamily.h"
#include "CameraResources.h"
#include "ICameraWriter.h"
#include "MonotonicClock.h"

#include <algorithm>

CameraKeys::CameraKeys(ICameraWriter& writer, TickSource tick)
    : writer_(writer), tick_(tick ? std::move(tick) : TickSource(&MonotonicMilliseconds))
{
}

ButtonProfile CameraKeys::ProfileOf(CDevice& device)
{
    ButtonProfile profile;
    profile.largeModel = DetectCameraFamily(device);
    profile.newer = device.useFrameHeader == 1;
    profile.supervisor = device.supervisorButtons;
    profile.telnet = device.telnetButtons;
    return profile;
}

bool CameraKeys::HandleCameraKey(const KeyMessage& message)
{
    CDevice* device = writer_.currentDevice();
    if (device == nullptr)
        return false;
    const ButtonProfile profile = ProfileOf(*device);
    return message.keyDown ? OnKeyDown(message, profile) : OnKeyUp(message, profile);
}

bool ActsOncePerPress(int virtualKey)
{
    return virtualKey == FocusKey::Auto || virtualKey == 'S' || virtualKey == 'F';
}

bool CameraKeys::OnKeyDown(const KeyMessage& message, const ButtonProfile& profile)
{
    // A held F9 would start automatic focus again with every repeat, S store one more image,
    // F freeze and release the picture in turn. The answer stays what the press answered.
    if (message.autoRepeat && ActsOncePerPress(message.virtualKey))
        return message.virtualKey == FocusKey::Auto && profile.newer;
    if (IsNavigationKey(message.virtualKey)) {
        const std::uint32_t now = tick_();
        // Unsigned difference: stays right when the counter wraps.
        const bool inFlight = keyWritesInFlight_[message.virtualKey] > 0;
        if (message.autoRepeat && (inFlight || now - lastButtonTime <= kRepeatInterval))
            return false;
        const auto press = KeyDownPress(message.virtualKey, profile);
        if (press && press->kind != ButtonPress::Kind::None) {
            ++keyWritesInFlight_[message.virtualKey];
            Send(*press, [this, key = message.virtualKey] {
                int& inFlightNow = keyWritesInFlight_[key];
                inFlightNow = std::max(0, inFlightNow - 1);  // a new selection may have cleared it
                lastButtonTime = tick_();
            });
        }
        // Taken after the write (again when it ends, if it ends later): repeats that queued up
        // while a slow camera held the write are then inside the interval and dropped, rather
        // than each starting another write.
        lastButtonTime = tick_();
        return false;
    }
    if (message.virtualKey == FocusKey::Auto || message.virtualKey == FocusKey::Far
        || message.virtualKey == FocusKey::Near)
        return OnFocusKeyDown(message, profile);
    if (const auto press = KeyDownPress(message.virtualKey, profile))
        Send(*press);
    return false;
}

bool CameraKeys::OnFocusKeyDown(const KeyMessage& message, const ButtonProfile& profile)
{
    if (message.virtualKey == FocusKey::Auto) {
        if (!profile.newer)
            return false;  // older cameras: the Auto focus command covers them
        Issue([](ICameraWriter& camera) { return camera.SetByteResource(CameraResource::FocusAutoNewer, 1); });
        return true;
    }
    focusKeyPressedSinceCheck_ = true;
    // Each repeat writes the value again, but not while the last write is in flight nor the
    // repeats that queued up while a slow camera held it: they would each wait for it once more.
    if (message.autoRepeat && focusWritesInFlight_ > 0)
        return true;
    if (message.autoRepeat && message.time != 0 && focusWriteKeyTime_ != 0
        && message.time - focusWriteKeyTime_ < focusWriteDuration_)
        return true;
    const std::uint32_t start = tick_();
    const char* path = FocusPath(profile.newer);
    const int speed = message.virtualKey == FocusKey::Far ? kFocusFar : kFocusNear;
    ++focusWritesInFlight_;
    Issue([path, speed](ICameraWriter& camera) { return camera.SetIntResource(path, speed); },
          [this] { focusWritesInFlight_ = std::max(0, focusWritesInFlight_ - 1); });
    focusWriteDuration_ = tick_() - start;
    focusWriteKeyTime_ = message.time;
    return true;
}

bool CameraKeys::OnKeyUp(const KeyMessage& message, const ButtonProfile& profile)
{
    if (IsNavigationKey(message.virtualKey)) {
        if (const auto release = KeyUpPress(message.virtualKey, profile))
            Send(*release);
        return false;
    }
    if (!focusKeyPressedSinceCheck_)
        return false;
    focusKeyPressedSinceCheck_ = false;
    const char* path = FocusPath(profile.newer);
    Issue([path](ICameraWriter& camera) { return camera.SetIntResource(path, kFocusStop); });
    return true;
}

void CameraKeys::Send(const ButtonPress& press, std::function<void()> ended)
{
    if (press.kind == ButtonPress::Kind::None)
        return;
    const bool freezeState = keyFreezeState;
    if (press.kind == ButtonPress::Kind::KeyFreeze)
        keyFreezeState = !keyFreezeState;
    Issue([press, freezeState](ICameraWriter& camera) { return Write(camera, press, freezeState); }, std::move(ended));
}

void CameraKeys::Issue(const std::function<int(ICameraWriter&)>& job, std::function<void()> ended)
{
    writer_.Issue(job, [this, ended = std::move(ended)](const CDevice& device, int result) {
        if (ended)
            ended();
        Report(device, result);
    });
}

int CameraKeys::Write(ICameraWriter& writer, const ButtonPress& press, bool freezeState)
{
    switch (press.kind) {
    case ButtonPress::Kind::None:
        return 0;
    case ButtonPress::Kind::Button:
        return writer.SetStringResource(CameraResource::Button, press.text);
    case ButtonPress::Kind::Supervisor:
        return writer.SetStringResource(CameraResource::Supervisor, press.text);
    case ButtonPress::Kind::StoreCommit:
        return writer.SetByteResource(CameraResource::StoreCommit, 1);
    case ButtonPress::Kind::KeyFreeze:
        return writer.SetByteResource(freezeState ? CameraResource::LiveNewer : CameraResource::FreezeNewer, 1);
    }
    return 0;
}

void CameraKeys::Report(const CDevice& device, int result)
{
    const std::optional<std::string> text = failureNotice_.OnResult(device, result);
    if (text && failureListener_)
        failureListener_(*text);
}

void CameraKeys::SaveImageInCamera()
{
    CDevice* device = writer_.currentDevice();
    if (device == nullptr)
        return;
    Send(SaveImagePress(ProfileOf(*device)));
}
