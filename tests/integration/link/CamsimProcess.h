#pragma once

#include "TestProcess.h"

#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// vexo-camsim run by a test on an address 127.0.0.x of its own (port 22136, the link's port),
// so tests running side by side and several simulators in one test never meet. The simulator
// is ended by pid and its folder (log, output) removed when the object goes.
class CamsimProcess {
public:
    // `options` are added to the command line; telnet stays off unless they name a telnet port.
    explicit CamsimProcess(std::vector<std::string> options = {});

    bool Ready() const { return ready; }
    const std::string& Address() const { return address; }
    // The simulator's process (to stop and continue it: a camera that hangs).
    pid_t Pid() const { return process ? process->Pid() : -1; }
    std::string LogFile() const { return folder.File("camsim.log"); }
    // What the simulator printed on standard error (why it did not start).
    std::string Errors() const { return ReadFile(folder.File("err")); }

    std::vector<QJsonObject> LogRecords() const;
    // Waits until a log record satisfies `match`.
    bool WaitForRecord(const std::function<bool(const QJsonObject&)>& match,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    bool StartOn(const std::string& candidate, const std::vector<std::string>& options);

    TemporaryFolder folder;
    std::unique_ptr<ChildProcess> process;
    std::string address;
    bool ready = false;
    bool failed = false;
};
