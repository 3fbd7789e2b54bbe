#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A temporary folder removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// A child process started by a test. The destructor ends it by its pid (SIGTERM, then SIGKILL
// after two seconds) and reaps it, so no test leaves a process behind, also when it fails.
class ChildProcess {
public:
    // Starts `program` with `arguments`; standard output and error go to the given files.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputFile, const std::string& errorFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the process ended within `timeout`; -1 when it is still running.
    int WaitForExit(std::chrono::milliseconds timeout);
    bool Running();
    pid_t Pid() const { return pid; }
    // Largest resident size the process reached, in KiB, once it has ended.
    long PeakKilobytes() const { return peakKilobytes; }

private:
    pid_t pid = -1;
    int status = -1;
    long peakKilobytes = 0;
};

std::string ReadFile(const std::string& fileName);

// How waiting for a started simulator's "ready" line ended.
struct ReadyWait {
    enum class Outcome { Ready, Ended, TimedOut } outcome = Outcome::TimedOut;
    std::string line;     // Ready: the whole output so far, beginning with the ready line
    int exitStatus = -1;  // Ended: the process's exit status
};
// Waits up to five seconds until `outputFile` begins with a whole line starting with "ready ",
// or the process ends.
ReadyWait WaitForReadyLine(ChildProcess& process, const std::string& outputFile);

// Runs a program to its end (killed after `timeout`) and returns what it printed.
struct ProgramResult {
    int exitStatus = -1;  // -1: did not end in time
    std::string output;
    std::string error;
    std::chrono::milliseconds elapsed{0};
    long peakKilobytes = 0;  // largest resident size
};
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));
