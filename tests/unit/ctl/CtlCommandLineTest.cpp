// vexo-ctl's command-line parts that need no camera: a subcommand's help, the words for a
// camera's refusal, the checks of a recording's file name.
#include "CtlCommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(CtlCommandLine, HelpIsAskedAnywhereAmongTheArguments)
{
    // Arguments are compared as whole words: "--helper" is no request for help, while "-h" after
    // an address is.
    const struct {
        std::vector<std::string> arguments;
        bool help;
    } cases[] = {
        {{"--help"}, true},
        {{"10.0.0.5", "-h"}, true},
        {{"10.0.0.5", ".a", "--header", "--help"}, true},
        {{}, false},
        {{"10.0.0.5", ".a", "--header"}, false},
        {{"--helper"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsksForHelp(c.arguments), c.help) << testing::PrintToString(c.arguments);
}

TEST(CtlCommandLine, CommandHelpBeginsWithItsUsage)
{
    // The text is built from the name, the argument words and the summary; the null last member
    // plays no part in it.
    const CtlCommand command{"get", "ADDRESS PATH", "Reads one resource.", nullptr};
    EXPECT_EQ(CommandHelpText(command), "usage: vexo-ctl get ADDRESS PATH\n\nReads one resource.\n");
}

// Codes the camera link gives a meaning are explained; any other is given as it came.
TEST(CtlCommandLine, CameraRefusalsNameTheirCode)
{
    // In these cases afterLogin matters for code 170 only, where it adds that the login itself was
    // refused. Code 160 is explained only for .gui.button, whatever its letter case; another path
    // with 160 gets the bare code.
    const struct {
        int code;
        const char* path;
        bool afterLogin;
        const char* text;
    } cases[] = {
        {2, ".no.such", true, "camera refused with code 2"},
        {170, ".a", true, "camera refused with code 170 (login required, and the camera refused the login with the "
                          "link's password)"},
        {170, ".a", false, "camera refused with code 170 (login required)"},
        {160, ".gui.button", true,
         "camera refused with code 160 (no buttons through .gui.button: this camera takes its buttons over telnet)"},
        {160, ".GUI.Button", true,
         "camera refused with code 160 (no buttons through .gui.button: this camera takes its buttons over telnet)"},
        {160, ".image.state.freeze.set", true, "camera refused with code 160"},
        {255, ".a", true, "camera refused with code 255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraRefusalText(c.code, c.path, c.afterLogin), c.text) << c.code << " " << c.path;
}

TEST(CtlCommandLine, RecordingsAreMatroskaAndKeepAnExistingFileUnlessForced)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("ctl-command-line-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string existing = (folder / "taken.mkv").string();
    // The temporary stream closes at the end of this statement, so the file exists before the
    // cases run.
    std::ofstream(existing) << "earlier recording";
    // Only a path, never created; the upper-case ending must be accepted as well.
    const std::string fresh = (folder / "fresh.MKV").string();
    // Force lifts the refusal of an existing file but not the rule on the ending. A file named
    // just "mkv" has no ending and is refused.
    const struct {
        std::string path;
        bool force;
        const char* problem;  // part of the problem; empty: none
    } cases[] = {
        {fresh, false, ""},
        {(folder / "x.avi").string(), false, "must end in .mkv"},
        {(folder / "x.avi").string(), true, "must end in .mkv"},
        {(folder / "mkv").string(), false, "must end in .mkv"},
        {existing, false, "the file exists (--force replaces it)"},
        {existing, true, ""},
    };
    for (const auto& c : cases) {
        const std::string problem = RecordFileProblem(c.path, c.force);
        // find("") succeeds in any string, so a case that expects no problem has to compare the
        // whole text.
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "") << c.path;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.path << ": " << problem;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
