/*
 * Words the log line of one camera write: CameraWriteLine describes what was sent and Outcome adds
 * how it ended.
 */
#include "ControlLog.h"

Q_LOGGING_CATEGORY(lcControl, "vexo.control", QtWarningMsg)

namespace {

std::string Outcome(CameraWriteRoute route, int result)
{
    if (result == 0)
        return "accepted";
    if (result > 0)
        return "refused with code " + std::to_string(result);
    // Only negative results get here, and the route picks the wording; -2 on the network route
    // gives "no answer (link result -2)".
    switch (route) {
    case CameraWriteRoute::Telnet:
        return "not sent: telnet channel not connected";
    case CameraWriteRoute::LocalChannel:
        return "not taken by the local channel";
    case CameraWriteRoute::Network:
        break;
    }
    return "no answer (link result " + std::to_string(result) + ")";
}

}  // namespace

std::string CameraWriteLine(const std::string& camera, const std::string& path, const std::string& value,
                            CameraWriteRoute route, int result)
{
    std::string line = "camera \"" + camera + "\": ";
    // The telnet form leaves the path out: value "x" shows as telnet "bt x".
    if (route == CameraWriteRoute::Telnet)
        line += "telnet \"bt " + value + "\"";
    else
        line += path + " = " + value + (route == CameraWriteRoute::LocalChannel ? " (local channel)" : "");
    return line + " -> " + Outcome(route, result);
}
