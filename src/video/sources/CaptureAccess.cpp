/*
 * Sorts failures to open a camera into permission, busy or neither, and words the first two for
 * the operator. The reason comes either from an errno, which OpenErrorOf obtains by a trial open
 * of the node, or from an error event of the graph; both lead to the same enum, which
 * CaptureAccessMessage turns into text. A separate helper names the decoder element for JPEG
 * capture formats.
 */
#include "CaptureAccess.h"

#include <gst/gst.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// None covers success and unrelated failures alike: ENOENT, for instance, maps to it, so None does
// not prove that the node opened.
CaptureAccessProblem CaptureAccessProblemOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return CaptureAccessProblem::Permission;
    case EBUSY:
        return CaptureAccessProblem::Busy;
    default:
        return CaptureAccessProblem::None;
    }
}

CaptureAccessProblem CaptureAccessProblemOfGraphError(const GraphEvent& event)
{
    // GStreamer numbers its resource errors from 1, so 0 can stand for no resource error.
    if (event.kind != GraphEvent::Kind::Error || event.resourceError == 0)
        return CaptureAccessProblem::None;
    switch (event.resourceError) {
    case GST_RESOURCE_ERROR_BUSY:
        return CaptureAccessProblem::Busy;
    case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        return CaptureAccessProblem::Permission;
    case GST_RESOURCE_ERROR_OPEN_READ:
    case GST_RESOURCE_ERROR_OPEN_WRITE:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        // The detail carries the system's reason (strerror).
        if (Contains(event.debug, "Permission denied") || Contains(event.debug, "Operation not permitted"))
            return CaptureAccessProblem::Permission;
        if (Contains(event.debug, "Device or resource busy"))
            return CaptureAccessProblem::Busy;
        return CaptureAccessProblem::None;
    default:
        return CaptureAccessProblem::None;
    }
}

std::string CaptureAccessMessage(CaptureAccessProblem problem, const std::string& deviceName,
                                 const std::string& node)
{
    const std::string device = "The camera \"" + deviceName + "\" (" + node + ")";
    switch (problem) {
    case CaptureAccessProblem::Permission:
        return device + " cannot be opened: permission denied. Your user must be a member of the \"video\" "
                        "group (for example: sudo adduser $USER video); log out and in again afterwards.";
    case CaptureAccessProblem::Busy:
        return device + " is in use by another program. Close that program, then choose the camera again "
                        "in the Devices menu.";
    case CaptureAccessProblem::None:
        break;
    }
    return {};
}

int OpenErrorOf(const std::string& node)
{
    // Non-blocking mode keeps the trial open from waiting on the device, and close-on-exec keeps
    // the descriptor out of programs started meanwhile.
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// The pointer refers to a string literal and must not be freed.
const char* CaptureDecoderFor(const MediaSubtype& subtype)
{
    if (subtype == MediaSubtype::FromFourCC("MJPG") || subtype == MediaSubtype::FromFourCC("JPEG"))
        return "jpegdec";
    return nullptr;
}
