#pragma once

#include <cstdint>
#include <string>

// Why a local exchange reached nothing, in a few words for the operator: the status bar of the
// window and vexo-ctl's messages. deviceNode names the camera's node where one is known.
// "no permission to use /dev/video0 (the user must be in the video group)", "the camera is not
// playing", "another program is using the camera's control channel"...
std::string LocalFailureReason(int result, const std::string& deviceNode);

// What a block that went the raw AV/C way holds when it holds no answer of the camera's
// resource protocol at offset 6, in a few words: "the camera did not answer" (the request is
// still there), "the camera rejected the command", "the camera does not implement the
// command". Empty when an answer is there. block: the whole request block.
std::string AvcNoAnswerReason(const std::uint8_t* block);
