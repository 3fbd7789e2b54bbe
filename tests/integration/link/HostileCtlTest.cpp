// vexo-ctl against the hostile camera's table: exit status, time, message and peak memory of
// each case. With VEXO_HOSTILE_TABLE set, each row is also appended to that file
// (case, exit status, milliseconds, peak KiB, message) for the record.
#include "HostileCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct CtlRow {
    const char* name;
    const char* hostileCase;
    std::vector<std::string> command;  // before the address and the path
    std::vector<std::string> after;    // after them
    int status;
    const char* message;  // in standard error; empty: nothing may be printed there
    const char* output;   // standard output, exactly (nullptr: not checked)
};

void PrintTo(const CtlRow& row, std::ostream* out) { *out << row.name; }

// Waits that meet a bound end a little after it (three connections for the login case).
constexpr auto kSlowest = 5000ms;
// vexo-ctl is a small program: a camera must not make it grow far past that.
constexpr long kPeakLimitKilobytes = 96 * 1024;

void Record(const CtlRow& row, const ProgramResult& result)
{
    const char* file = std::getenv("VEXO_HOSTILE_TABLE");
    if (!file)
        return;
    std::string message = result.error.empty() ? result.output : result.error;
    if (const auto end = message.find('\n'); end != std::string::npos)
        message.resize(end);
    if (message.size() > 100)
        message = message.substr(0, 100) + "...";
    // The record is read on terminals: the camera's control characters are shown escaped.
    std::string shown;
    for (const char byte : message) {
        const auto code = static_cast<unsigned char>(byte);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
        shown += code < 0x20 || code == 0x7F ? std::string(escaped) : std::string(1, byte);
    }
    message = shown;
    std::ofstream(file, std::ios::app) << row.name << '\t' << result.exitStatus << '\t' << result.elapsed.count()
                                       << '\t' << result.peakKilobytes << '\t' << message << '\n';
}

class HostileCtl : public testing::TestWithParam<CtlRow> {};

TEST_P(HostileCtl, ExitStatusMessageTimeAndMemory)
{
    const auto& row = GetParam();
    HostileCamera camera(row.hostileCase, true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    auto arguments = row.command;
    arguments.push_back(camera.Address());
    arguments.insert(arguments.end(), row.after.begin(), row.after.end());

    const auto result = RunProgram(VEXO_CTL_PATH, arguments);
    Record(row, result);
    EXPECT_EQ(result.exitStatus, row.status) << result.error;
    if (*row.message) {
        EXPECT_NE(result.error.find(row.message), std::string::npos) << result.error;
        EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << "one line: " << result.error;
    } else {
        EXPECT_EQ(result.error, "");
    }
    if (row.output)
        EXPECT_EQ(result.output, row.output);
    EXPECT_LT(result.elapsed, kSlowest);
    EXPECT_LT(result.peakKilobytes, kPeakLimitKilobytes);
}

const std::vector<std::string> kGet{"get"};
const std::vector<std::string> kName{".version.product.name"};
const std::vector<std::string> kNameFramed{".version.product.name", "--header"};
const std::vector<std::string> kSet{"set"};
const std::vector<std::string> kFreeze{".image.state.freeze.set", "byte", "1"};
const std::vector<std::string> kFreezeFramed{".image.state.freeze.set", "byte", "1", "--header"};

INSTANTIATE_TEST_SUITE_P(
    Table, HostileCtl,
    testing::Values(
        CtlRow{"GetSound", "sound", kGet, kName, 0, "", "VEXO IR\n"},
        CtlRow{"GetMute", "mute", kGet, kName, 3, "no answer within 3000 ms (-1)", ""},
        CtlRow{"SetMute", "mute", kSet, kFreeze, 3, "no answer within 3000 ms (-103)", ""},
        CtlRow{"GetCloseAfterRequest", "close-after-request", kGet, kName, 3, "closed the connection before its answer was complete", ""},
        CtlRow{"GetReset", "reset", kGet, kName, 3, "reset the connection", ""},
        CtlRow{"GetDrip", "drip", kGet, kName, 3, "answer incomplete within 3000 ms", ""},
        CtlRow{"GetDripFramed", "drip", kGet, kNameFramed, 3, "answer incomplete within 3000 ms", ""},
        CtlRow{"GetDripWithinTheBound", "drip-fast", kGet, kName, 0, "", "VEXO IR\n"},
        CtlRow{"SetLateLastByte", "late-last-byte", kSet, kFreezeFramed, 3, "answer incomplete within 3000 ms", ""},
        CtlRow{"GetGarbage", "garbage", kGet, kName, 3, "malformed answer", ""},
        CtlRow{"GetOversizedLength", "oversized-length", kGet, kNameFramed, 0, "", "VEXO IR\n"},
        CtlRow{"SetHugeLength", "huge-length", kSet, kFreezeFramed, 0, "", ""},
        CtlRow{"GetUndersizedLength", "undersized-length", kGet, kNameFramed, 0, "", "VEXO IR\n"},
        CtlRow{"GetTruncatedValue", "truncated-value", kGet, kName, 3, "closed the connection before", ""},
        // Closed before its NUL: the text ends at the last byte received.
        CtlRow{"GetUnterminatedText", "unterminated-text", kGet, kName, 0, "", "VEX\n"},
        CtlRow{"GetWrongType", "wrong-type", kGet, kName, 3, "malformed answer", ""},
        CtlRow{"SetWrongType", "wrong-type", kSet, kFreeze, 3, "malformed answer", ""},
        CtlRow{"GetEndless", "endless", kGet, kName, 3, "answer longer than 65536 bytes", ""},
        CtlRow{"GetEndlessList", "endless-list", kGet, kNameFramed, 3, "answer longer than 65536 bytes", ""},
        CtlRow{"GetLoginForever", "login-forever", kGet, kName, 1,
               "camera refused with code 170 (login required, and the camera refused the login", ""},
        CtlRow{"GetHugeText", "huge-text", kGet, kName, 0, "", nullptr},
        CtlRow{"GetTooLongText", "too-long-text", kGet, kName, 3, "answer longer than 65536 bytes", ""},
        // Piped, the camera's bytes reach a script unchanged.
        CtlRow{"GetControlTextPiped", "control-text", kGet, kName, 0, "",
               "\x1b[2J\x1b[31mVEXO\x1b]0;owned\x07\r\x7f&<b>IR</b>\n"},
        CtlRow{"SetButtonRefused", "telnet-sound", kSet, {".gui.button", "text", "u", "--header"}, 1,
               "camera refused with code 160 (no buttons through .gui.button: this camera takes its buttons over telnet)",
               ""},
        CtlRow{"PressButtonRefusedTelnetFlooding", "telnet-flood", {"press"}, {"up", "--header"}, 1,
               "write of .gui.button: camera refused with code 160 (no buttons through .gui.button", ""},
        CtlRow{"PressLoginForever", "login-forever", {"press"}, {"up", "--header"}, 1,
               "write of .gui.button: camera refused with code 170 (login required", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What a program writes to a terminal: run on a pseudo-terminal, its output read back.
std::string OnTerminal(const std::vector<std::string>& arguments)
{
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(VEXO_CTL_PATH)};
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(VEXO_CTL_PATH, argv.data());
        ::_exit(127);
    }
    std::string shown;
    char chunk[4096];
    for (ssize_t count; (count = ::read(terminal, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, static_cast<std::size_t>(count));
    ::close(terminal);
    ::waitpid(child, nullptr, 0);
    return shown;
}

TEST(HostileCtlTerminal, ControlCharactersFromTheCameraAreShownEscaped)
{
    HostileCamera camera("control-text", true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    const auto shown = OnTerminal({"get", camera.Address(), ".version.product.name"});
    // The terminal turns the program's own line end into CR LF.
    EXPECT_EQ(shown, "\\x1b[2J\\x1b[31mVEXO\\x1b]0;owned\\x07\\x0d\\x7f&<b>IR</b>\r\n");
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
}

}  // namespace
