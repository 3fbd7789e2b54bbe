// What the operator is told when a local capture device cannot be used, and which compressed
// capture formats are decoded before the converter.

#include "CaptureAccess.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// EACCES and EPERM both count as a permission problem. A node that is missing (ENOENT, ENODEV) and
// 0, no error, give None, for which CaptureAccessMessage returns an empty text.
TEST(CaptureAccessProblem, FromTheErrorOfOpeningTheNode)
{
    const std::pair<int, CaptureAccessProblem> cases[] = {
        {EACCES, CaptureAccessProblem::Permission}, {EPERM, CaptureAccessProblem::Permission},
        {EBUSY, CaptureAccessProblem::Busy},        {ENOENT, CaptureAccessProblem::None},
        {ENODEV, CaptureAccessProblem::None},       {0, CaptureAccessProblem::None},
    };
    for (const auto& [error, problem] : cases)
        EXPECT_EQ(CaptureAccessProblemOfErrno(error), problem) << "errno " << error;
}

TEST(CaptureAccessProblem, FromAnErrorOfTheGraph)
{
    struct Case {
        const char* name;
        GraphEvent::Kind kind;
        int resourceError;
        const char* debug;
        CaptureAccessProblem problem;
    };
    // The two open codes do not tell the cause, so it comes from the system's words in debug:
    // OPEN_READ with "Device or resource busy" gives Busy. The words count under an open code
    // only: "Permission denied" with READ, or with resourceError 0, gives None. BUSY and
    // NOT_AUTHORIZED need no text, but the event must be an Error; the same BUSY as a Warning
    // gives None.
    const Case cases[] = {
        {"busy", GraphEvent::Kind::Error, GST_RESOURCE_ERROR_BUSY, "", CaptureAccessProblem::Busy},
        {"not authorised", GraphEvent::Kind::Error, GST_RESOURCE_ERROR_NOT_AUTHORIZED, "", CaptureAccessProblem::Permission},
        {"open denied", GraphEvent::Kind::Error, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
         "v4l2_calls.c(637): gst_v4l2_open (): system error: Permission denied", CaptureAccessProblem::Permission},
        {"open busy", GraphEvent::Kind::Error, GST_RESOURCE_ERROR_OPEN_READ,
         "system error: Device or resource busy", CaptureAccessProblem::Busy},
        {"open, other reason", GraphEvent::Kind::Error, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
         "system error: No such file or directory", CaptureAccessProblem::None},
        {"read failed", GraphEvent::Kind::Error, GST_RESOURCE_ERROR_READ, "Permission denied", CaptureAccessProblem::None},
        {"not a resource error", GraphEvent::Kind::Error, 0, "Permission denied", CaptureAccessProblem::None},
        {"busy as a warning", GraphEvent::Kind::Warning, GST_RESOURCE_ERROR_BUSY, "", CaptureAccessProblem::None},
    };
    for (const Case& c : cases) {
        // A new event for each case, so that no field set for an earlier one is carried over.
        GraphEvent event;
        event.kind = c.kind;
        event.resourceError = c.resourceError;
        event.debug = c.debug;
        EXPECT_EQ(CaptureAccessProblemOfGraphError(event), c.problem) << c.name;
    }
}

TEST(CaptureAccessMessage, NamesTheVideoGroupOrTheOtherProgram)
{
    // Only the parts the operator needs are searched for, namely the quoted name with its node,
    // the reason and the group; the words around them may change without breaking the test.
    const std::string denied = CaptureAccessMessage(CaptureAccessProblem::Permission, "VEXO USB Camera", "/dev/video2");
    EXPECT_NE(denied.find("\"VEXO USB Camera\" (/dev/video2)"), std::string::npos) << denied;
    EXPECT_NE(denied.find("permission denied"), std::string::npos) << denied;
    EXPECT_NE(denied.find("\"video\" group"), std::string::npos) << denied;

    const std::string busy = CaptureAccessMessage(CaptureAccessProblem::Busy, "VEXO USB Camera", "/dev/video2");
    EXPECT_NE(busy.find("in use by another program"), std::string::npos) << busy;
    // The advice about the group belongs to a refused permission; with a busy device it would send
    // the operator after the wrong cause.
    EXPECT_EQ(busy.find("video\" group"), std::string::npos) << busy;

    EXPECT_EQ(CaptureAccessMessage(CaptureAccessProblem::None, "x", "/dev/video0"), "");
}

TEST(OpenErrorOf, GivesTheSystemsReason)
{
    // /dev/null opens for every user on an ordinary Linux system, so it stands for success, 0. A
    // failure gives the errno itself, the number that CaptureAccessProblemOfErrno takes.
    EXPECT_EQ(OpenErrorOf("/dev/null"), 0);
    EXPECT_EQ(OpenErrorOf("/nonexistent/video0"), ENOENT);
}

TEST(CaptureDecoderFor, CompressedFormatsOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"MJPG", "jpegdec"}, {"JPEG", "jpegdec"}, {"YUY2", nullptr}, {"UYVY", nullptr}, {"Y800", nullptr},
    };
    for (const auto& [fourCC, decoder] : cases) {
        const char* found = CaptureDecoderFor(MediaSubtype::FromFourCC(fourCC));
        // EXPECT_STREQ compares the text, not the pointers, and takes two nulls as equal, so one
        // check serves the formats with a decoder and those without.
        EXPECT_STREQ(found, decoder) << fourCC;
    }
}

}  // namespace
