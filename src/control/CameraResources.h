#pragma once

// Camera resources written by the keys and commands. The older generation (no frame header)
// and the newer one name the same action differently.
namespace CameraResource {
inline constexpr const char* Button = ".gui.button";
inline constexpr const char* Supervisor = ".appl.supv.exec";
inline constexpr const char* StoreCommit = ".services.store.commit";
inline constexpr const char* FocusAutoNewer = ".system.focus.autofull";
inline constexpr const char* FocusAutoOlder = ".image.focus.auto";
inline constexpr const char* FocusSpeedNewer = ".system.focus.speed";
inline constexpr const char* FocusMotorOlder = ".image.focus.motor";
inline constexpr const char* AdjustModeNewer = ".image.contadj.adjMode";
inline constexpr const char* AdjustAutoOlder = ".image.adj.auto.cont";
inline constexpr const char* FreezeNewer = ".image.state.freeze.set";
inline constexpr const char* LiveNewer = ".image.state.live.set";
inline constexpr const char* FreezeOlder = ".image.adj.freeze";
}  // namespace CameraResource

// Focus motor speeds written to the focus path.
inline constexpr int kFocusFar = 50;
inline constexpr int kFocusNear = -50;
inline constexpr int kFocusStop = 0;

// The focus path of a camera generation.
inline const char* FocusPath(bool newer)
{
    return newer ? CameraResource::FocusSpeedNewer : CameraResource::FocusMotorOlder;
}
