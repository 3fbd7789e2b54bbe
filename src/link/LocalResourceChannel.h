#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class ILocalCaptureDriver;

// The resource channel of a locally attached camera: carries a local request block (see
// LocalRequestBlock.h) to the camera through its capture driver and brings the answer back in
// the same block. The way is chosen from what the driver offers, in this order:
//  1. the maker's USB extension unit (control selector 1, 256 bytes): the request from block
//     offset 6 is written (SET_CUR), then read back (GET_CUR) until its first two bytes are not
//     both zero, at most 7 reads with sleeps of 50 ms doubling each time (6.35 s in all); the
//     last read goes to block offset 6 and its status is the result;
//  2. the property set of the capture pin: the whole block behind a 32-bit length;
//  3. a raw AV/C command of an IEEE-1394 camera.
// A camera that never answers gives success with an all-zero answer.
//
// Threading: no state; the call blocks its thread for the exchange (up to about 6.35 s plus the
// lock wait on the extension-unit path).

// Results (negative: failure): 0 success, kLinkGeneralFailure without a graph, -errno of the
// kernel's answer on the extension unit, kLocalNoInterface where the driver offers no way.
inline constexpr std::int32_t kLocalNoInterface = static_cast<std::int32_t>(0x80004002u);  // E_NOINTERFACE

inline constexpr std::size_t kExtensionControlSize = 256;
inline constexpr std::uint8_t kExtensionControlSelector = 1;
inline constexpr int kExtensionPolls = 7;
inline constexpr std::chrono::milliseconds kExtensionFirstSleep{50};

using ChannelSleep = std::function<void(std::chrono::milliseconds)>;
// The real sleep of the polling.
void SleepFor(std::chrono::milliseconds duration);

int LocalResourceExchange(std::uint32_t length, ILocalCaptureDriver* capture, std::uint8_t* block,
                          const ChannelSleep& sleep = &SleepFor);

// The result in words for messages and logs: "0 (success)", "E_FAIL (no video graph)",
// "-13 (Permission denied)".
std::string LocalResultText(int result);
