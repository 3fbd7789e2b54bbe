#pragma once

#include "LocalRequestBlock.h"

#include <string>
#include <string_view>

// vexo-ctl's way to a camera attached to this machine: its device node instead of an address,
// and the same local resource channel the player uses, under the node's lock for the exchange:
// the extension unit of a USB camera's V4L2 node, or raw AV/C commands through FCP on an
// IEEE-1394 camera's device file (/dev/fwN).

// True when the camera argument names a device node ("/dev/video0", "/dev/v4l/by-id/...").
bool IsDeviceNodeArgument(const std::string& camera);

// Carries one request block to the camera at node. 0 when the camera answered (the answer is
// in the block); otherwise prints one line on standard error naming what happened and returns
// the exit status.
int CtlLocalExchange(const std::string& node, LocalRequestBlock& block);

// The camera's answer to a read or write of `path`: prints the error line and returns the exit
// status for an error answer or one of an unexpected kind; 0 for what the request expects.
int CtlLocalAnswerStatus(const std::string& node, const LocalRequestBlock& block, std::string_view path, bool write);
