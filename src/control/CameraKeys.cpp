#include "CameraKeys.h"

#include "CDevice.h"
#include "CameraFamily.h"
#include "CameraResources.h"
#include "ICameraWriter.h"
#include "MonotonicClock.h"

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
    return message.keyDown ? OnKeyDown(*device, message, profile) : OnKeyUp(*device, message, profile);
}

bool ActsOncePerPress(int virtualKey)
{
    return virtualKey == FocusKey::Auto || virtualKey == 'S' || virtualKey == 'F';
}

bool CameraKeys::OnKeyDown(CDevice& device, const KeyMessage& message, const ButtonProfile& profile)
{
    // A held F9 would start automatic focus again with every repeat, S store one more image,
    // F freeze and release the picture in turn. The answer stays what the press answered.
    if (message.autoRepeat && ActsOncePerPress(message.virtualKey))
        return message.virtualKey == FocusKey::Auto && profile.newer;
    if (IsNavigationKey(message.virtualKey)) {
        const std::uint32_t now = tick_();
        // Unsigned difference: stays right when the counter wraps.
        if (message.autoRepeat && now - lastButtonTime <= kRepeatInterval)
            return false;
        if (const auto press = KeyDownPress(message.virtualKey, profile))
            Send(device, *press);
        // Taken after the write: repeats that queued up while a slow camera held the write are
        // then inside the interval and dropped, rather than each starting another write.
        lastButtonTime = tick_();
        return false;
    }
    if (message.virtualKey == FocusKey::Auto || message.virtualKey == FocusKey::Far
        || message.virtualKey == FocusKey::Near)
        return OnFocusKeyDown(device, message, profile);
    if (const auto press = KeyDownPress(message.virtualKey, profile))
        Send(device, *press);
    return false;
}

bool CameraKeys::OnFocusKeyDown(CDevice& device, const KeyMessage& message, const ButtonProfile& profile)
{
    if (message.virtualKey == FocusKey::Auto) {
        if (!profile.newer)
            return false;  // older cameras: the Auto focus command covers them
        Report(device, writer_.SetByteResource(CameraResource::FocusAutoNewer, 1));
        return true;
    }
    focusKeyPressedSinceCheck_ = true;
    // Each repeat writes the value again, but not the repeats that queued up while a slow camera
    // held the last write: they would each wait for it once more.
    if (message.autoRepeat && message.time != 0 && focusWriteKeyTime_ != 0
        && message.time - focusWriteKeyTime_ < focusWriteDuration_)
        return true;
    const std::uint32_t start = tick_();
    const int result = writer_.SetIntResource(FocusPath(profile.newer),
                                              message.virtualKey == FocusKey::Far ? kFocusFar : kFocusNear);
    focusWriteDuration_ = tick_() - start;
    focusWriteKeyTime_ = message.time;
    Report(device, result);
    return true;
}

bool CameraKeys::OnKeyUp(CDevice& device, const KeyMessage& message, const ButtonProfile& profile)
{
    if (IsNavigationKey(message.virtualKey)) {
        if (const auto release = KeyUpPress(message.virtualKey, profile))
            Send(device, *release);
        return false;
    }
    if (!focusKeyPressedSinceCheck_)
        return false;
    focusKeyPressedSinceCheck_ = false;
    Report(device, writer_.SetIntResource(FocusPath(profile.newer), kFocusStop));
    return true;
}

void CameraKeys::Send(CDevice& device, const ButtonPress& press)
{
    if (press.kind != ButtonPress::Kind::None)
        Report(device, Write(press));
}

int CameraKeys::Write(const ButtonPress& press)
{
    switch (press.kind) {
    case ButtonPress::Kind::None:
        return 0;
    case ButtonPress::Kind::Button:
        return writer_.SetStringResource(CameraResource::Button, press.text);
    case ButtonPress::Kind::Supervisor:
        return writer_.SetStringResource(CameraResource::Supervisor, press.text);
    case ButtonPress::Kind::StoreCommit:
        return writer_.SetByteResource(CameraResource::StoreCommit, 1);
    case ButtonPress::Kind::KeyFreeze: {
        const int result =
            writer_.SetByteResource(keyFreezeState ? CameraResource::LiveNewer : CameraResource::FreezeNewer, 1);
        keyFreezeState = !keyFreezeState;
        return result;
    }
    }
    return 0;
}

void CameraKeys::Report(CDevice& device, int result)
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
    const ButtonProfile profile = ProfileOf(*device);
    Send(*device, SaveImagePress(profile));
}
