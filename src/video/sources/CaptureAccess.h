#pragma once

#include "GraphEvent.h"
#include "MediaSubtype.h"

#include <string>

// Why a local capture device cannot be used, and what the operator is told: a device node the
// user may not open (permission: the "video" group owns the nodes on Linux desktops) or one
// that another program holds (busy). Other failures keep the graph's own texts.
//
// Threading: plain functions without state; OpenErrorOf touches the file system only.
enum class CaptureAccessProblem { None, Permission, Busy };

// From the error number of opening the device node.
CaptureAccessProblem CaptureAccessProblemOfErrno(int error);
// From an error the graph posted: GStreamer's resource errors "busy" and "not authorised", and
// open errors whose detail names the denied permission.
CaptureAccessProblem CaptureAccessProblemOfGraphError(const GraphEvent& event);
// The message for the operator; empty for None.
std::string CaptureAccessMessage(CaptureAccessProblem problem, const std::string& deviceName,
                                 const std::string& node);
// 0 when the node opens for reading and writing (it is closed again at once), else errno.
int OpenErrorOf(const std::string& node);

// The element that decodes a compressed capture format before the video sink (GStreamer
// factory name), or none for the raw formats.
const char* CaptureDecoderFor(const MediaSubtype& subtype);
