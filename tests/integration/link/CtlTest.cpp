// vexo-ctl against vexo-camsim.
#include "CamsimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

ProgramResult Ctl(const std::vector<std::string>& arguments)
{
    return RunProgram(VEXO_CTL_PATH, arguments);
}

TEST(VexoCtl, GetPrintsTheValue)
{
    CamsimProcess camera;
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    const auto name = Ctl({"get", camera.Address(), ".version.product.name"});
    EXPECT_EQ(name.exitStatus, 0) << name.error;
    EXPECT_EQ(name.output, "VEXO IR Camera 640\n");
    // An integer resource is printed as plain decimal text with a newline, without its type.
    const auto rate = Ctl({"get", camera.Address(), ".system.rtp.frequency"});
    EXPECT_EQ(rate.output, "30\n");
}

TEST(VexoCtl, SetWithHeaderLandsInTheLogAsAFramedSet)
{
    CamsimProcess camera({"--header"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    // The tool's --header has to go with the simulator's own --header above: both ends must agree
    // on the framing.
    const auto set = Ctl({"set", camera.Address(), ".image.state.freeze.set", "byte", "1", "--header"});
    EXPECT_EQ(set.exitStatus, 0) << set.error;
    const auto records = camera.LogRecords();
    // Checked fatally because the lines below index the first record; it also shows that one set
    // costs one request.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["kind"].toString(), "set");
    EXPECT_TRUE(records[0]["header"].toBool());
    EXPECT_EQ(records[0]["path"].toString(), ".image.state.freeze.set");
    EXPECT_EQ(records[0]["type"].toInt(), 1);
    EXPECT_EQ(records[0]["value"].toInt(), 1);
}

TEST(VexoCtl, SetAndGetRoundTripEachType)
{
    CamsimProcess camera;
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    // A byte comes back signed, so 255 (0xFF) is printed as -1. The wide text is UTF-8 and its
    // literal is split before the last e, because a hex escape takes in every hex digit that
    // follows: unsplit, the e would be read as part of the \x9F escape.
    const struct { const char* type; const char* value; const char* printed; } cases[] = {
        {"byte", "255", "-1\n"}, {"int", "-50", "-50\n"}, {"real", "0.25", "0.25\n"},
        {"text", "bt -u", "bt -u\n"}, {"wide", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e\n"}};
    for (const auto& c : cases) {
        // Each type gets a path of its own, such as .test.byte, so a get cannot pass on a value
        // that an earlier case left behind.
        const std::string path = std::string(".test.") + c.type;
        EXPECT_EQ(Ctl({"set", camera.Address(), path, c.type, c.value}).exitStatus, 0) << c.type;
        EXPECT_EQ(Ctl({"get", camera.Address(), path}).output, c.printed) << c.type;
    }
}

// Status 1 stands for a camera that answered with a refusal, 2 for a command line the tool
// rejects, and 3 for a camera that could not be reached or did not answer. Scripts can tell these
// apart only while the numbers stay fixed.
TEST(VexoCtl, FailuresGiveOneLineAndANonZeroStatus)
{
    CamsimProcess camera;
    CamsimProcess silent({"--misbehave", "silent"});
    // This simulator expects another password than the one the tool logs in with, so the login is
    // refused and the get ends with code 170.
    CamsimProcess locked({"--require-login", "--password", "not-the-link-password"});
    ASSERT_TRUE(camera.Ready() && silent.Ready() && locked.Ready());
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {"camera refusal", {"get", camera.Address(), ".no.such"}, 1, "camera refused with code 2\n"},
        {"login refused", {"get", locked.Address(), ".version.product.name"}, 1,
         "camera refused with code 170 (login required, and the camera refused the login with the link's password)"},
        {"never answers", {"get", silent.Address(), ".version.product.name"}, 3, "no answer within 3000 ms"},
        {"nobody listens", {"get", "127.0.0.3", ".a"}, 3, "no connection"},
        {"bad value", {"set", camera.Address(), ".a", "byte", "300"}, 2, "not a value of type byte"},
        {"bad type", {"set", camera.Address(), ".a", "float", "1"}, 2, "not a value of type float"},
        {"missing argument", {"get", camera.Address()}, 2, "usage: vexo-ctl get"},
        {"unknown command", {"poke", camera.Address()}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const auto result = Ctl(c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.name;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << c.name << ": " << result.error;
        // Exactly one newline means one line of error text, also for the usage message; a second
        // line would break callers that show the error as it is.
        EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << c.name << ": " << result.error;
        // Standard output stays empty on failure, so a caller that captures it cannot take an
        // error for a value.
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_LT(result.elapsed, 6s) << c.name << ": the 3 s answer bound with slack";
    }
}

// A key pressed from the command line writes what the window writes for that camera.
TEST(VexoCtl, PressWritesTheButtonOfTheCameraFamily)
{
    struct Case {
        std::vector<std::string> camsim;
        std::vector<std::string> press;
        std::vector<std::pair<std::string, std::string>> writes;  // path, value
    };
    // The same key leads to different writes. With the frame header, up is one write of "u";
    // without it, up is a press "u,p" followed by a release "u,r". The description "VEXO T777"
    // turns esc into a command for .appl.supv.exec, while s and f11 write resources of their own,
    // f11 setting the focus speed to 50 and then back to 0.
    const Case cases[] = {
        {{"--header"}, {"up", "--header"}, {{".gui.button", "u"}}},
        {{}, {"up"}, {{".gui.button", "u,p"}, {".gui.button", "u,r"}}},
        {{"--header"}, {"esc", "--header", "--description", "VEXO T777"}, {{".appl.supv.exec", "bt -c"}}},
        {{"--header"}, {"s", "--header"}, {{".services.store.commit", "1"}}},
        {{"--header"}, {"f11", "--header"}, {{".system.focus.speed", "50"}, {".system.focus.speed", "0"}}},
    };
    for (const Case& c : cases) {
        // A new simulator for each case starts with an empty log, so the records compared below
        // are this case's writes and nothing else.
        CamsimProcess camera(c.camsim);
        ASSERT_TRUE(camera.Ready()) << camera.Errors();
        std::vector<std::string> arguments{"press", camera.Address()};
        arguments.insert(arguments.end(), c.press.begin(), c.press.end());
        const auto pressed = Ctl(arguments);
        EXPECT_EQ(pressed.exitStatus, 0) << pressed.error;
        std::vector<std::pair<std::string, std::string>> writes;
        // Values are logged as JSON strings or numbers; both are turned into text so that one
        // table can hold them, 50 becoming "50". The comparison keeps the order, so a release
        // logged before its press fails.
        for (const QJsonObject& record : camera.LogRecords())
            writes.emplace_back(record["path"].toString().toStdString(),
                                record["value"].isString() ? record["value"].toString().toStdString()
                                                           : std::to_string(record["value"].toInt()));
        EXPECT_EQ(writes, c.writes) << c.press[0];
    }
}

// A refusal is named with what its code means; a key the camera's table lacks sends nothing.
TEST(VexoCtl, PressReportsRefusalsAndKeysTheCameraLacks)
{
    CamsimProcess camera({"--header", "--refuse-button"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    // Only the first case gets as far as the camera, which refuses it with status 1. The others
    // end in the tool with status 2: keys missing from the table chosen by --header and the
    // description, a key name it does not know, and no key at all.
    const struct {
        std::vector<std::string> press;
        int status;
        const char* message;
    } cases[] = {
        {{"up", "--header"}, 1,
         "write of .gui.button: camera refused with code 160 (no buttons through .gui.button: this camera takes its "
         "buttons over telnet)\n"},
        {{"f3", "--header"}, 2, "key \"f3\" presses no button on this camera (a newer camera)"},
        {{"f9"}, 2, "key \"f9\" presses no button on this camera (an older camera)"},
        {{"f7", "--header", "--description", "Thermal Cam 3"}, 2, "(a newer camera, \"Thermal Cam 3\")"},
        {{"pgup"}, 2, "unknown key \"pgup\""},
        {{}, 2, "usage: vexo-ctl press"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"press", camera.Address()};
        arguments.insert(arguments.end(), c.press.begin(), c.press.end());
        const auto pressed = Ctl(arguments);
        // The last case has no key, and taking element 0 of an empty vector would be undefined
        // behaviour.
        const std::string name = c.press.empty() ? "no key" : c.press[0];
        EXPECT_EQ(pressed.exitStatus, c.status) << name;
        EXPECT_NE(pressed.error.find(c.message), std::string::npos) << name << ": " << pressed.error;
        EXPECT_EQ(std::count(pressed.error.begin(), pressed.error.end(), '\n'), 1) << name << ": " << pressed.error;
    }
    // The refused write is logged as well, so the count is 1 and not 0. A higher count would mean
    // that the tool repeated the write or sent something for a key it reported as missing.
    EXPECT_EQ(camera.LogRecords().size(), 1u) << "only the first press reached the camera";
}

// A camera on this machine is named by its video node; anything else at that path gets one
// line that says what it is, and the local-failure status.
TEST(VexoCtl, DeviceNodesThatAreNoCameraGiveAClearError)
{
    const std::string file = ::testing::TempDir() + "/vexo-ctl-not-a-node";
    { std::FILE* made = std::fopen(file.c_str(), "w"); ASSERT_NE(made, nullptr); std::fclose(made); }
    // Each path gets one step further than the one before: the first does not exist, the second
    // exists but is a regular file, and /dev/null is a real device node that is no video device.
    const struct { std::string node; const char* error; } cases[] = {
        {"/nonexistent/video0", "/nonexistent/video0: no such device node"},
        {file, "not a device node"},
        {"/dev/null", "/dev/null: not a video capture device"},
    };
    for (const auto& c : cases) {
        const auto get = Ctl({"get", c.node, ".version.product.name"});
        EXPECT_EQ(get.exitStatus, 3) << c.node;
        EXPECT_NE(get.error.find(c.error), std::string::npos) << get.error;
        EXPECT_EQ(std::count(get.error.begin(), get.error.end(), '\n'), 1) << get.error;
        // Set is tried beside get because both must reject the node before any resource is
        // touched, with the same message and status.
        const auto set = Ctl({"set", c.node, ".image.state.freeze.set", "byte", "1"});
        EXPECT_EQ(set.exitStatus, 3) << c.node;
        EXPECT_NE(set.error.find(c.error), std::string::npos) << set.error;
    }
    std::remove(file.c_str());
}

TEST(VexoCtl, HelpExplainsTheCommands)
{
    // Help that was asked for goes to standard output with status 0, unlike the usage line after a
    // wrong command, which goes to standard error with status 2.
    const auto help = Ctl({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* part : {"get ADDRESS|DEVICE PATH [--header]", "set ADDRESS|DEVICE PATH TYPE VALUE [--header]",
                             "video group", "byte", "wide",
                             "Exit status"})
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
}

}  // namespace
