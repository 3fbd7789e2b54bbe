#pragma once

#include <QDateTime>
#include <QProcessEnvironment>

#include <memory>
#include <string>
#include <vector>

class QProcess;

// The command an operator gives an alarm: a program and its arguments as separate words. It is
// started directly (never through a shell: nothing in a word is expanded or split), with the
// player's environment and three variables of the firing:
//   VEXO_ALARM_REGION  the region's label ("Bx1")
//   VEXO_ALARM_VALUE   the value that fired it, as the window shows it ("41.20 °C",
//                      "Signal 3120", "below range")
//   VEXO_ALARM_TIME    when it fired: local time, ISO 8601 with milliseconds and UTC offset
// Its standard output and error go where the player's go; its standard input is empty.
struct AlarmCommand {
    std::string program;
    std::vector<std::string> arguments;

    bool IsEmpty() const { return program.empty(); }
};

struct AlarmFiring {
    std::string region;
    std::string value;
    QDateTime time;
};

// base with the firing's three variables set.
QProcessEnvironment AlarmEnvironment(QProcessEnvironment base, const AlarmFiring& firing);

// Runs an alarm's command at each firing, one run at a time: while the last run is still
// running, a new firing does not start the command again (and says so in vexo.alarm), so a
// flickering alarm cannot pile up processes. Starting, failing to start and the exit status are
// logged under vexo.alarm. A run still going when the runner ends (the player closes, the alarm
// is removed) is asked to end (SIGTERM) and killed half a second later.
//
// Threading: the user-interface thread (or any one thread with an event loop): the process
// reports its end through that loop.
class AlarmCommandRunner {
public:
    enum class Outcome { Started, StillRunning, NoCommand };

    explicit AlarmCommandRunner(AlarmCommand command = {});
    ~AlarmCommandRunner();
    AlarmCommandRunner(const AlarmCommandRunner&) = delete;
    AlarmCommandRunner& operator=(const AlarmCommandRunner&) = delete;

    // The command of the next firing (a run under way goes on).
    void SetCommand(AlarmCommand value) { command_ = std::move(value); }
    const AlarmCommand& Command() const { return command_; }

    // Starts the command for firing, unless the last run is still running. Started means the
    // start was asked for: a program that cannot be executed is logged when that is known.
    Outcome Run(const AlarmFiring& firing);
    bool IsRunning() const;

private:
    AlarmCommand command_;
    std::unique_ptr<QProcess> process_;
    std::string runningFor_;  // the region of the run under way
};
