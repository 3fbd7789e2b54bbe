/*
 * Runs the camera simulator as a child process for a test and reads back what it logged. The
 * constructor takes one loopback address after another until a simulator reports ready or one ends
 * for a reason other than a taken address. Its log is a file with one JSON object a line, which
 * the record methods parse afresh on each call.
 */
#include "CamsimProcess.h"

#include <QJsonDocument>

#include <atomic>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kListenError = 3;  // the simulator's exit status when its address is taken

// Addresses 127.0.0.20 .. 127.0.0.249, starting at a point that differs between test processes.
std::string NextCandidate()
{
    static std::atomic<int> counter{static_cast<int>(::getpid() * 7919 % 230)};
    return "127.0.0." + std::to_string(20 + counter++ % 230);
}

}  // namespace

CamsimProcess::CamsimProcess(std::vector<std::string> options)
{
    bool namesTelnet = false;
    for (const auto& option : options)
        namesTelnet = namesTelnet || option == "--telnet-port";
    if (!namesTelnet)
        options.push_back("--no-telnet");
    // Gives up after 40 addresses without throwing, so a test has to check Ready() before it uses
    // Address(), which stays empty until a start succeeds.
    for (int attempt = 0; attempt < 40 && !ready && !failed; ++attempt)
        ready = StartOn(NextCandidate(), options);
}

bool CamsimProcess::StartOn(const std::string& candidate, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments{"--address", candidate, "--log", LogFile()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    process = std::make_unique<ChildProcess>(VEXO_CAMSIM_PATH, arguments, folder.File("out"), folder.File("err"));
    const ReadyWait wait = WaitForReadyLine(*process, folder.File("out"));
    if (wait.outcome == ReadyWait::Outcome::Ready) {
        address = candidate;
        return true;
    }
    // Only a taken address is worth another try.
    failed = wait.outcome == ReadyWait::Outcome::Ended && wait.exitStatus != kListenError;
    // Dropped so that Pid() gives -1 after a failed start; the folder stays, and Errors() can
    // still read it.
    process.reset();
    return false;
}

std::vector<QJsonObject> CamsimProcess::LogRecords() const
{
    std::vector<QJsonObject> records;
    std::istringstream lines(ReadFile(LogFile()));
    // A line that is not complete JSON becomes an empty object, not an error, so a matcher must
    // cope with absent fields.
    for (std::string line; std::getline(lines, line);)
        records.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return records;
}

bool CamsimProcess::WaitForRecord(const std::function<bool(const QJsonObject&)>& match,
                                  std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The log is searched before the clock is looked at, so even a zero timeout gets one look, and
    // records written before the call match too.
    do {
        for (const auto& record : LogRecords())
            if (match(record))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}
