/*
 * Checks the log line written for each camera write, first as plain text built from its parts,
 * then through the real chain from a key press to the log. In the second test CameraKeys calls
 * LinkCameraWriter, which sends its request to a fake link host, and the captured log is compared
 * with the requests that host received.
 */
#include "CameraKeys.h"
#include "CapturedLog.h"
#include "ControlLog.h"
#include "LinkCameraWriter.h"
#include "LinkResult.h"
#include "../link/FakeLinkHost.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraWriteLine, NamesCameraWhatWasSentAndHowItEnded)
{
    using Route = CameraWriteRoute;
    struct Case {
        Route route;
        int result;
        const char* line;
    };
    // The route decides how a result is worded: the same socket failure reads "no answer" on the
    // network but "not sent" over telnet, which also quotes its command in place of the path. On
    // the local channel a bad answer means the write was not taken.
    const Case cases[] = {
        {Route::Network, 0, R"x(camera "IR Camera (10.77.0.2)": .gui.button = u,p -> accepted)x"},
        {Route::Network, 170, R"x(camera "IR Camera (10.77.0.2)": .gui.button = u,p -> refused with code 170)x"},
        {Route::Network, kLinkSocketFailure, R"x(camera "IR Camera (10.77.0.2)": .gui.button = u,p -> no answer (link result -1))x"},
        {Route::Telnet, 0, R"x(camera "IR Camera (10.77.0.2)": telnet "bt u,p" -> accepted)x"},
        {Route::Telnet, kLinkSocketFailure, R"x(camera "IR Camera (10.77.0.2)": telnet "bt u,p" -> not sent: telnet channel not connected)x"},
        {Route::LocalChannel, kLinkBadAnswer, R"x(camera "IR Camera (10.77.0.2)": .gui.button = u,p (local channel) -> not taken by the local channel)x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraWriteLine("IR Camera (10.77.0.2)", ".gui.button", "u,p", c.route, c.result), c.line);
}

// A key pressed on a local camera through the real writer: one info line per write, with the
// camera's refusal told as such.
TEST(ControlLog, OneLinePerKeyWriteWithItsOutcome)
{
    CDevice device;
    device.description = "VEXO KR910";
    device.isLocal = true;
    // Sends the writes through the local channel, hence the "(local channel)" in the expected
    // lines.
    device.localChannelOnly = true;
    FakeLinkHost host;
    host.device = &device;
    LinkCameraWriter writer(host);
    std::uint32_t now = 10000;
    CameraKeys keys(writer, [&now] { return now; });

    // Created before the first key, so that the lines of both presses are captured.
    CapturedLog log;
    keys.HandleCameraKey({true, VirtualKey::F1, false});
    keys.HandleCameraKey({false, VirtualKey::F1, false});
    // The second byte comes back as the code in the log: 0x01 reads "refused with code 1".
    host.answer = {0xFF, 0x01};  // the camera refuses the next write
    now += 1000;
    keys.HandleCameraKey({true, VirtualKey::F1, false});
    keys.HandleCameraKey({false, VirtualKey::F1, false});

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), host.requests.size()) << "one line per write";
    // Two presses and two releases make two writes, as releasing F1 sends nothing on this camera.
    // The ASSERT also guards the indexing of lines below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"x(vexo.control: camera "VEXO KR910": .gui.button = 1 (local channel) -> accepted)x");
    // A local camera's refusal carries its code, as a network camera's does.
    EXPECT_EQ(lines[1],
              R"x(vexo.control: camera "VEXO KR910": .gui.button = 1 (local channel) -> refused with code 1)x");
}

}  // namespace
