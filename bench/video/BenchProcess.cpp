/*
 * Runs a benchmark's child program by fork and exec, with its output on a pipe or discarded, and
 * ends and reaps it in the destructor. CPU figures come from the stat files under /proc, where one
 * parser serves both the whole process and its threads. Take readings while the object lives, as
 * the child's entry goes once it is reaped.
 */
#include "BenchProcess.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

BenchProcess::BenchProcess(const std::string& program, const std::vector<std::string>& arguments,
                           bool captureFirstLine)
{
    int pipeEnds[2] = {-1, -1};
    if (captureFirstLine && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Read before the fork: a parent that dies before prctl takes effect sends no signal, and the
    // child notices by its changed parent pid.
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int target = captureFirstLine ? pipeEnds[1] : open("/dev/null", O_WRONLY);
        dup2(target, STDOUT_FILENO);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    if (captureFirstLine) {
        // With this copy of the write end left open, reading would never meet end of file after
        // the child exits.
        close(pipeEnds[1]);
        output = pipeEnds[0];
    }
}

BenchProcess::~BenchProcess()
{
    if (pid > 0) {
        kill(pid, SIGINT);
        int status = 0;
        // Allows 200 waits of 10 ms, about 2 s. If the child is reaped here, the next waitpid
        // returns -1 rather than 0, so the pid is not signalled again.
        for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (output >= 0)
        close(output);
}

std::string BenchProcess::FirstLine(int timeoutMs)
{
    std::string line;
    pollfd entry{output, POLLIN, 0};
    while (output >= 0 && poll(&entry, 1, timeoutMs) > 0) {
        // One byte at a time, so that nothing after the newline is taken from the pipe.
        char c = 0;
        if (read(output, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

namespace {

// User + system CPU seconds from a /proc stat file, and the command (thread) name in it.
double StatCpuSeconds(const std::string& statFile, std::string* name = nullptr)
{
    std::ifstream file(statFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const auto begin = text.find('(');
    const auto end = text.rfind(')');
    if (begin == std::string::npos || end == std::string::npos)
        return -1;
    if (name)
        *name = text.substr(begin + 1, end - begin - 1);
    // Skipping the bracket and the space makes the first field number 3; 14 and 15 are user and
    // system ticks. At 100 ticks a second, 250 and 50 give 3.0 s.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

}  // namespace

double BenchProcess::CpuSeconds() const
{
    return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat");
}

std::map<std::string, double> ThreadCpuSeconds(pid_t pid)
{
    std::map<std::string, double> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::string name;
        const double seconds = StatCpuSeconds(entry.path().string() + "/stat", &name);
        // A thread that ended after it was listed has no readable stat file, gives -1 and is
        // skipped.
        if (seconds >= 0)
            threads[name] += seconds;
    }
    return threads;
}
