#pragma once

#include <QLoggingCategory>

#include <string>

// Diagnostic category of camera control (keys, focus, freeze, adjust, frame rate):
// "vexo.control". Info messages (one per write to the camera) with --verbose or QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcControl)

// How a write reached the camera, for its log line.
enum class CameraWriteRoute { Network, Telnet, LocalChannel };

// The log line of one write a key or control sent to a camera: the camera, what was sent (the
// resource and its value, or the telnet line) and how it ended (accepted, refused with the
// camera's code, no answer). result is the link's: 0, 1..255, or negative.
std::string CameraWriteLine(const std::string& camera, const std::string& path, const std::string& value,
                            CameraWriteRoute route, int result);
