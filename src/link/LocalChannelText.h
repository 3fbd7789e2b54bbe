#pragma once

#include <string>

// Why a local exchange reached nothing, in a few words for the operator: the status bar of the
// window and vexo-ctl's messages. deviceNode names the camera's node where one is known.
// "no permission to use /dev/video0 (the user must be in the video group)", "the camera is not
// playing", "another program is using the camera's control channel"...
std::string LocalFailureReason(int result, const std::string& deviceNode);
