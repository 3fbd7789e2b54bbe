/*
 * Checks the parsing of dotted addresses and of the program's arguments, and the test for Qt's own
 * options. The table-driven tests run one call per row and print the row's input on failure, so a
 * new case is one more row. ParseCommandLine gets the full argument list with the program name
 * first, and its result carries an action, an output text, an error, the camera addresses and a
 * recording.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseIPv4, AcceptsDottedQuadsOnly)
{
    const std::vector<std::pair<QString, std::optional<std::uint32_t>>> cases = {
        {"10.77.0.2", 0x0A4D0002u},
        {"0.0.0.0", 0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {" 127.0.0.5 ", 0x7F000005u},
        {"256.0.0.1", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.1.2", std::nullopt},
        {"10..0.1", std::nullopt},
        {"cam.local", std::nullopt},
        {"-1.0.0.1", std::nullopt},
        {"0x7f.0.0.1", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseIPv4(text), expected) << text.toStdString();
}

TEST(ParseCommandLine, CollectsCamerasInOrderAndRejectsBadAddresses)
{
    // Both spellings, a separate value and one joined by an equals sign, must add to the same list
    // in the order given.
    const CommandLine good = ParseCommandLine({"vexo-player", "--camera", "10.77.0.2", "--camera=10.77.0.3"});
    EXPECT_TRUE(good.error.isEmpty());
    EXPECT_EQ(good.cameras, (std::vector<std::uint32_t>{0x0A4D0002u, 0x0A4D0003u}));

    const CommandLine none = ParseCommandLine({"vexo-player"});
    EXPECT_TRUE(none.cameras.empty());

    // 300 does not fit in one byte, so the whole line is misuse.
    const CommandLine bad = ParseCommandLine({"vexo-player", "--camera", "10.77.0.300"});
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(bad.action, CommandLine::Action::Misuse);
}

// The usual conventions: --help and --version answer and start nothing, misuse is told apart
// (exit status 2) and never half-runs.
TEST(ParseCommandLine, AnswersHelpAndVersionAndRefusesMisuse)
{
    using Action = CommandLine::Action;
    // The expected texts pin the wording of the help and the version number 2.1.4, so this table
    // has to change along with either of them.
    const struct {
        QStringList arguments;
        Action action;
        const char* outputContains;
    } cases[] = {
        {{"vexo-player"}, Action::Run, ""},
        {{"vexo-player", "--verbose"}, Action::Run, ""},
        {{"vexo-player", "--help"}, Action::Help, "--camera <ADDRESS>"},
        {{"vexo-player", "-h"}, Action::Help, "--verbose"},
        {{"/usr/bin/vexo-player", "--version"}, Action::Version, "vexo-player 2.1.4"},
        {{"vexo-player", "--camera", "10.77.0.2", "--version"}, Action::Version, "2.1.4"},
        {{"vexo-player", "--no-such-option"}, Action::Misuse, ""},
        {{"vexo-player", "--camera"}, Action::Misuse, ""},
        {{"vexo-player", "10.77.0.2"}, Action::Misuse, ""},
        {{"vexo-player", "--camera", "cam.local"}, Action::Misuse, ""},
    };
    for (const auto& test : cases) {
        const CommandLine line = ParseCommandLine(test.arguments);
        const std::string name = test.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, test.action) << name;
        EXPECT_TRUE(line.output.contains(QString::fromUtf8(test.outputContains))) << name;
        // An error text is present exactly when the action is Misuse; help and version leave it
        // empty.
        EXPECT_EQ(line.error.isEmpty(), test.action != Action::Misuse) << name;
        // The row with a valid --camera followed by --version shows why this matters: the address
        // was well formed, yet no camera may be handed on.
        if (test.action != Action::Run)
            EXPECT_TRUE(line.cameras.empty()) << name;
    }
    EXPECT_TRUE(ParseCommandLine({"vexo-player", "--verbose"}).verbose);
    EXPECT_FALSE(ParseCommandLine({"vexo-player"}).verbose);
}

TEST(ParseCommandLine, TakesOneRecordingToOpen)
{
    // A bare argument is the recording and may stand beside --camera. After "--" even a name that
    // starts with dashes is a file. Two files are refused, and so is a bare IPv4 address, which is
    // not taken as a file name.
    const struct {
        QStringList arguments;
        bool usable;
        QString recording;
    } cases[] = {
        {{"vexo-player", "/data/ir.mkv"}, true, "/data/ir.mkv"},
        {{"vexo-player", "--camera", "10.77.0.2", "ir.mkv"}, true, "ir.mkv"},
        {{"vexo-player", "--", "--odd name.mkv"}, true, "--odd name.mkv"},
        {{"vexo-player"}, true, ""},
        {{"vexo-player", "a.mkv", "b.mkv"}, false, ""},
        {{"vexo-player", "10.77.0.2"}, false, ""},
    };
    for (const auto& test : cases) {
        const CommandLine line = ParseCommandLine(test.arguments);
        const std::string name = test.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action == CommandLine::Action::Run, test.usable) << name;
        // Refused lines must leave the recording empty too, so neither of two given files is kept.
        EXPECT_EQ(line.recording, test.recording) << name;
    }
    EXPECT_TRUE(ParseCommandLine({"vexo-player", "--help"}).output.contains("[FILE]"));
    EXPECT_FALSE(ParseCommandLine({"vexo-player"}).verbose);
}

}  // namespace

// Lines naming QApplication's own options are judged after QApplication has taken them; every
// other line is answered before a display is opened.
TEST(NamesQtGuiOption, FindsQApplicationsOwnOptionsOnly)
{
    // One or two dashes and a value joined by an equals sign all count as naming the option. The
    // word without a dash does not, nor does anything after "--". A -platform ahead of --version
    // still gives true, so that line waits for QApplication.
    const struct {
        QStringList arguments;
        bool names;
    } cases[] = {
        {{"vexo-player", "--version"}, false},
        {{"vexo-player", "-platform", "offscreen", "--version"}, true},
        {{"vexo-player", "--platform=offscreen"}, true},
        {{"vexo-player", "-style", "fusion"}, true},
        {{"vexo-player", "--camera", "10.77.0.2", "--no-such-option"}, false},
        {{"vexo-player", "--", "-platform"}, false},
        {{"vexo-player", "platform"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesQtGuiOption(c.arguments), c.names) << c.arguments.join(' ').toStdString();
}
