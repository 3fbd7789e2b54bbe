#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// CPU seconds (user + system) per thread name of a process so far, from /proc/PID/task
// (threads of one name added up).
std::map<std::string, double> ThreadCpuSeconds(pid_t pid);

// A child process of the benchmark: ended by its pid (SIGINT, then SIGKILL) and reaped when the
// object goes; it also gets SIGTERM should the benchmark die first.
class BenchProcess {
public:
    // Starts program with arguments; with captureFirstLine, its standard output is kept for
    // FirstLine, else it goes to /dev/null. Standard error stays the benchmark's.
    BenchProcess(const std::string& program, const std::vector<std::string>& arguments, bool captureFirstLine);
    ~BenchProcess();
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    // The first line the process printed (waits up to timeoutMs); empty when none came.
    std::string FirstLine(int timeoutMs);
    // CPU seconds (user + system) the process used so far, from /proc; negative when unknown.
    double CpuSeconds() const;

private:
    pid_t pid = -1;
    int output = -1;
};
