#pragma once

#include <cstdint>
#include <string>

// Result codes of the video operations: 0 success, negative failures, in the 32-bit shape the
// rest of the player prints ("%08X"). Callers mostly ignore them; the graph builds turn some of
// them into message boxes.
using VideoResult = std::int32_t;

constexpr VideoResult kVideoOk = 0;
constexpr VideoResult kVideoFalse = 1;  // success, but nothing was done
constexpr VideoResult kVideoFail = static_cast<VideoResult>(0x80004005);
constexpr VideoResult kVideoNoInterface = static_cast<VideoResult>(0x80004002);
constexpr VideoResult kVideoInvalidArg = static_cast<VideoResult>(0x80070057);
constexpr VideoResult kVideoOutOfMemory = static_cast<VideoResult>(0x8007000E);
constexpr VideoResult kVideoNotFound = static_cast<VideoResult>(0x80040216);
constexpr VideoResult kVideoCannotConnect = static_cast<VideoResult>(0x80040217);
constexpr VideoResult kVideoCannotRender = static_cast<VideoResult>(0x80040218);
constexpr VideoResult kVideoNoSource = static_cast<VideoResult>(0x80040211);
constexpr VideoResult kVideoTimeout = static_cast<VideoResult>(0x800705B4);
constexpr VideoResult kVideoConnectionRefused = static_cast<VideoResult>(0x8007274D);

inline bool Succeeded(VideoResult result) { return result >= 0; }
inline bool Failed(VideoResult result) { return result < 0; }

// The framework's text for a result code, at most 79 characters (80 with the terminator).
std::string VideoErrorText(VideoResult result);
