#include "HostileCamera.h"

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// The port of "NAME=ADDRESS:PORT" in the camera's ready line; 0 when the line names none.
std::uint16_t PortNamed(const std::string& line, const std::string& name)
{
    const auto at = line.find(" " + name + "=");
    if (at == std::string::npos)
        return 0;
    const auto colon = line.find(':', at);
    return colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
}

constexpr int kListenError = 3;  // the camera's exit status when its address or a port is taken

// Addresses 127.0.0.20 .. 127.0.0.249, starting at a point that differs between test processes.
std::string NextCandidate()
{
    static std::atomic<unsigned> counter{static_cast<unsigned>(::getpid()) * 104729u % 230u};
    return "127.0.0." + std::to_string(20 + counter++ % 230u);
}

}  // namespace

HostileCamera::HostileCamera(const std::string& caseName, bool telnetAnyPort)
{
    for (int attempt = 0; attempt < 40 && !ready && !failed; ++attempt)
        ready = StartOn(NextCandidate(), caseName, telnetAnyPort);
}

bool HostileCamera::StartOn(const std::string& candidate, const std::string& caseName, bool telnetAnyPort)
{
    const std::vector<std::string> arguments{"--case",        caseName, "--address", candidate, "--telnet-port",
                                             telnetAnyPort ? "0" : "23", "--netbios-port", "0"};
    process = std::make_unique<ChildProcess>(VEXO_HOSTILECAM_PATH, arguments, folder.File("out"), folder.File("err"));
    const ReadyWait wait = WaitForReadyLine(*process, folder.File("out"));
    if (wait.outcome == ReadyWait::Outcome::Ready) {
        telnetPort = PortNamed(wait.line, "telnet");
        netbiosPort = PortNamed(wait.line, "netbios");
        address = candidate;
        return true;
    }
    // Only a taken address or port is worth another try.
    failed = wait.outcome == ReadyWait::Outcome::Ended && wait.exitStatus != kListenError;
    process.reset();
    return false;
}
