#pragma once

#include <cstdint>

// Command ids of the menus, the tool bar and the format bar.
namespace CommandId {
inline constexpr std::uint32_t Play = 32771;
inline constexpr std::uint32_t Stop = 32772;
inline constexpr std::uint32_t FullScreen = 32773;
inline constexpr std::uint32_t AutoFocus = 32774;
inline constexpr std::uint32_t FocusFar = 32775;
inline constexpr std::uint32_t FocusNear = 32776;
inline constexpr std::uint32_t Snapshot = 32777;
// Devices menu: scan the networks again for cameras switched on later (Ctrl+R).
inline constexpr std::uint32_t ScanAgain = 32778;
inline constexpr std::uint32_t StartCapture = 32779;
inline constexpr std::uint32_t StopCapture = 32780;
inline constexpr std::uint32_t Settings = 32781;
inline constexpr std::uint32_t AdjustToggle = 32782;
inline constexpr std::uint32_t Freeze = 32783;
inline constexpr std::uint32_t SaveImageInCamera = 32784;
inline constexpr std::uint32_t ImageDescription = 32785;
inline constexpr std::uint32_t TextComments = 32786;
inline constexpr std::uint32_t AddDevice = 32787;
inline constexpr std::uint32_t About = 57664;
inline constexpr std::uint32_t Exit = 57665;
inline constexpr std::uint32_t ViewToolBar = 59392;
inline constexpr std::uint32_t ViewStatusBar = 59393;
}  // namespace CommandId

namespace StringId {
inline constexpr std::uint32_t Ready = 57345;
}

// Commands of the thermal view (View menu), below the range the device list allocates from and
// clear of the ids above.
namespace ThermalCommandId {
inline constexpr std::uint32_t PaletteWhiteHot = 32761;
inline constexpr std::uint32_t PaletteBlackHot = 32762;
inline constexpr std::uint32_t PaletteIron = 32763;
inline constexpr std::uint32_t PaletteRainbow = 32764;
inline constexpr std::uint32_t GainEqualised = 32765;
inline constexpr std::uint32_t Fahrenheit = 32766;
}  // namespace ThermalCommandId

// The recording commands of the File menu.
namespace ReplayCommandId {
inline constexpr std::uint32_t OpenRecording = 32757;
inline constexpr std::uint32_t ExportRecording = 32758;
inline constexpr std::uint32_t RegionChart = 32759;
}  // namespace ReplayCommandId

// The camera wall's commands (View menu, PageUp/PageDown), below the recording commands.
namespace WallCommandId {
inline constexpr std::uint32_t Wall = 32750;
inline constexpr std::uint32_t AddCurrentCamera = 32751;
inline constexpr std::uint32_t NextTile = 32752;
inline constexpr std::uint32_t PreviousTile = 32753;
inline constexpr std::uint32_t CommonSpan = 32754;
inline constexpr std::uint32_t LayoutAutomatic = 32745;
inline constexpr std::uint32_t Layout1x2 = 32746;
inline constexpr std::uint32_t Layout2x2 = 32747;
inline constexpr std::uint32_t Layout3x3 = 32748;
}  // namespace WallCommandId
