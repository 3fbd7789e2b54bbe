// vexo-camsim --verbose tells what it serves: one line per connection, request and video stream
// start, none per frame.
#include "CamsimProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A string because it is passed as a command-line argument and also built into the expected URL.
constexpr const char* kRtspPort = "18561";  // on the simulator's own 127.0.0.x address

// Keeps the lines of `errors` that begin with the 13 characters "vexo.camsim: " and cuts that
// prefix off: "vexo.camsim: get conn=1" becomes "get conn=1". Other lines are dropped.
std::vector<std::string> CamsimLines(const std::string& errors)
{
    std::vector<std::string> lines;
    std::istringstream stream(errors);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind("vexo.camsim: ", 0) == 0)
            lines.push_back(line.substr(13));
    return lines;
}

TEST(CamsimVerbose, TellsEachConnectionRequestAndStreamStartOnce)
{
    CamsimProcess camera({"--verbose", "--rtsp-port", kRtspPort});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    const auto get = RunProgram(VEXO_CTL_PATH, {"get", camera.Address(), ".version.product.name"});
    ASSERT_EQ(get.exitStatus, 0) << get.error;
    // The image goes beside the camera's log file. The snapshot should add just the "play" line to
    // the log.
    const auto snapshot = RunProgram(VEXO_CTL_PATH, {"snapshot", camera.Address(), camera.LogFile() + ".png",
                                                     "--rtsp-port", kRtspPort});
    ASSERT_EQ(snapshot.exitStatus, 0) << snapshot.error;

    const std::vector<std::string> lines = CamsimLines(camera.Errors());
    // Must stop the test on a wrong count, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u) << camera.Errors();
    // rfind with position 0 tests for a prefix, which leaves the connection's number open.
    EXPECT_EQ(lines[0].rfind("connect conn=", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("get conn=", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("path=\".version.product.name\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("result=0"), std::string::npos) << lines[1];
    // Compared whole, so anything added to the play line fails here.
    EXPECT_EQ(lines[2], "play peer=\"127.0.0.1\" url=\"rtsp://" + camera.Address() + ":" + kRtspPort + "/\"");
}

TEST(CamsimVerbose, QuietWithout)
{
    CamsimProcess camera;
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    ASSERT_EQ(RunProgram(VEXO_CTL_PATH, {"get", camera.Address(), ".version.product.name"}).exitStatus, 0);
    // Compares the unfiltered error output, so a line without the prefix fails too.
    EXPECT_EQ(camera.Errors(), "");
}

}  // namespace
