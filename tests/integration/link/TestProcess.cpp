/*
 * Starts child processes with their standard output and error sent to files, and polls for their
 * end every 10 ms. WaitForExit collects the exit status and keeps it, and Running, the destructor
 * and WaitForReadyLine all ask through it. RunProgram joins the parts for a program that ends by
 * itself: a temporary folder, a child in it, then the files read back. WaitForReadyLine serves a
 * child that goes on running, by rereading its output file.
 */
#include "TestProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-link-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place. If it fails, `path` stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputFile, const std::string& errorFile)
{
    // posix_spawn wants char* and a closing null pointer. The pointers borrow from `program` and
    // `arguments`, which outlive the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    // This also keeps a pid of -1 away from kill, which would signal every process the user may
    // signal.
    if (!Running())
        return;
    ::kill(pid, SIGTERM);
    if (WaitForExit(std::chrono::seconds(2)) == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool ChildProcess::Running()
{
    // A child that never started gives -1 as well, so the pid decides.
    return WaitForExit(std::chrono::milliseconds(0)) == -1 && pid > 0;
}

int ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // A process can be reaped only once, so later calls return the stored status.
    if (pid <= 0 || status != -1)
        return status;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int raw = 0;
        rusage usage{};
        if (::wait4(pid, &raw, WNOHANG, &usage) == pid) {
            // Death by a signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            peakKilobytes = usage.ru_maxrss;
            return status;
        }
        // Checked after the poll, so a zero timeout still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ReadFile(const std::string& fileName)
{
    // A file that cannot be opened reads as empty text.
    std::ifstream file(fileName);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

ReadyWait WaitForReadyLine(ChildProcess& process, const std::string& outputFile)
{
    ReadyWait wait;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        wait.line = ReadFile(outputFile);
        // The newline shows that the line is whole; the file may be read while the child is
        // halfway through writing it.
        if (wait.line.starts_with("ready ") && wait.line.find('\n') != std::string::npos) {
            wait.outcome = ReadyWait::Outcome::Ready;
            return wait;
        }
        if ((wait.exitStatus = process.WaitForExit(std::chrono::milliseconds(0))) != -1) {
            wait.outcome = ReadyWait::Outcome::Ended;
            return wait;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    wait.outcome = ReadyWait::Outcome::TimedOut;
    return wait;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout)
{
    TemporaryFolder folder;
    ProgramResult result;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope ends a child that ran out of time before its files are read; its peak
        // then stays 0.
        ChildProcess child(program, arguments, folder.File("out"), folder.File("err"));
        result.exitStatus = child.WaitForExit(timeout);
        result.peakKilobytes = child.PeakKilobytes();
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    result.output = ReadFile(folder.File("out"));
    result.error = ReadFile(folder.File("err"));
    return result;
}
