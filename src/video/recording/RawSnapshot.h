#pragma once

#include "EmissivityCorrection.h"
#include "ThermalView.h"

#include <cstdint>
#include <optional>
#include <vector>

// The lossless snapshot of an IR raw frame: a 16-bit greyscale PNG holding the counts as they
// arrived, with the temperature scale recorded in its text chunks ("Temperature scale": e.g.
// "0.01 K per count from 0 K", or "signal"), so that temperatures can be measured later.
//
// Threading: plain functions.
inline constexpr const char* kRawSnapshotScaleKey = "Temperature scale";
inline constexpr const char* kRawSnapshotEmissivityKey = "Emissivity";
inline constexpr const char* kRawSnapshotReflectedKey = "Reflected temperature";

// The PNG file of frame, with the correction in force when one is given (else the one the frame
// was shown with, if any); none for an empty frame.
std::optional<std::vector<std::uint8_t>> RawSnapshotPng(const RawFrame& frame,
                                                        const std::optional<EmissivityCorrection>& correction = std::nullopt);
// The frame of such a file, its scale read back from the text chunk; none when the bytes are no
// 16-bit greyscale PNG.
std::optional<RawFrame> ReadRawSnapshotPng(const std::vector<std::uint8_t>& file);
// The correction such a file records; none when it records none (or no valid one).
std::optional<EmissivityCorrection> ReadRawSnapshotCorrection(const std::vector<std::uint8_t>& file);
