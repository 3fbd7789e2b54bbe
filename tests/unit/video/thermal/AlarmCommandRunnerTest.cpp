// The alarm command: started without a shell, with the firing in its environment, never twice
// at once; what it does logged under vexo.alarm.

#include "AlarmCommandRunner.h"
#include "AlarmLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Makes the process's one application on the first call and returns the same one afterwards, so
// each test can ask for it whatever order they run in.
QCoreApplication& Application()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static, not locals.
    static int argc = 1;
    static char name[] = "vexo-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // never destroyed, as Qt wants
    return *app;
}

// Polls the condition while letting this thread's Qt events run, since a plain sleep would hold up
// whatever arrives through the event loop. The condition is tested before the deadline, so one
// that already holds succeeds even with a limit of zero.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending; the pause keeps the loop from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The messages of vexo.alarm while it lives.
class AlarmMessages {
public:
    AlarmMessages()
    {
        // Set before the handler goes in, so that Handle finds its object from the first message
        // on; the destructor undoes the two in reverse. With a single static pointer, only one of
        // these may live at a time.
        instance = this;
        previous = qInstallMessageHandler(&Handle);
    }
    ~AlarmMessages()
    {
        qInstallMessageHandler(previous);
        instance = nullptr;
    }
    QStringList Lines() const
    {
        // Copies under the lock, as Qt calls the handler on whichever thread logs.
        std::lock_guard lock(mutex);
        return lines;
    }
    bool Any(const QString& part) const
    {
        return !Lines().filter(part).isEmpty();
    }

private:
    // Static because Qt takes a plain function pointer; the object is reached through instance.
    // Messages of other categories are dropped, not passed on to the previous handler.
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (instance && context.category && QByteArray(context.category) == "vexo.alarm") {
            std::lock_guard lock(instance->mutex);
            instance->lines << text;
        }
    }
    static inline AlarmMessages* instance = nullptr;
    QtMessageHandler previous = nullptr;
    mutable std::mutex mutex;
    QStringList lines;
};

class AlarmCommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application();
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(folder.isValid());
    }
    QString File(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened reads as empty, so a wait can poll for one the command has yet
    // to create.
    static QString Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    // Outlives any runner local to a test body, so it also catches what a runner logs while being
    // destroyed.
    AlarmMessages messages;
};

TEST_F(AlarmCommandRunnerTest, CommandGetsTheFiringInItsEnvironmentAndItsWordsUntouched)
{
    // sh is the test's program of choice here; the runner itself never uses a shell, so the
    // words "a b", "$HOME" and "*" reach the program exactly as given.
    const std::string environment = File("environment").toStdString();
    const std::string words = File("words").toStdString();
    // After -c and the script, sh takes the next word as $0 and the one after as $1. So $0 is the
    // words file and $1 the environment file; shift drops $1 but leaves $0, and printf then writes
    // the three remaining words one to a line.
    AlarmCommandRunner runner({"/bin/sh",
                               {"-c", "env > \"$1\"; shift; printf '%s\\n' \"$@\" > \"$0\"", words, environment,
                                "a b", "$HOME", "*"}});
    const QDateTime when(QDate(2026, 3, 1), QTime(14, 5, 9, 123));
    ASSERT_EQ(runner.Run({"Bx1", "41.20 \u00B0C", when}), AlarmCommandRunner::Outcome::Started);
    // The files are read only once the command has ended, when both are fully written.
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));

    const QString written = Read(QString::fromStdString(environment));
    EXPECT_TRUE(written.contains(QStringLiteral("VEXO_ALARM_REGION=Bx1\n"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("VEXO_ALARM_VALUE=41.20 \u00B0C\n"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("VEXO_ALARM_TIME=") + LocalTimeText(when) + '\n'));
    EXPECT_TRUE(LocalTimeText(when).startsWith(QStringLiteral("2026-03-01T14:05:09.123")));
    EXPECT_TRUE(written.contains(QStringLiteral("PATH=")));  // the player's environment besides
    EXPECT_EQ(Read(QString::fromStdString(words)), QStringLiteral("a b\n$HOME\n*\n"));
    EXPECT_TRUE(messages.Any(QStringLiteral("alarm command /bin/sh for Bx1 started")));
    EXPECT_TRUE(WaitFor([&] { return messages.Any(QStringLiteral("for Bx1 ended with status 0")); }));
}

TEST_F(AlarmCommandRunnerTest, FiringWhileTheLastRunIsStillRunningStartsNothing)
{
    const QString runs = File("runs");
    const QString release = File("release");
    // Each run appends a line, then waits until the test lets it end.
    AlarmCommandRunner runner({"/bin/sh",
                               {"-c", "echo \"$VEXO_ALARM_REGION\" >> \"$0\"; while [ ! -e \"$1\" ]; do sleep 0.05; done",
                                runs.toStdString(), release.toStdString()}});
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_EQ(runner.Run({"Sp1", "1", now}), AlarmCommandRunner::Outcome::Started);
    // The line in the file proves the first command is really under way, held in its loop, before
    // the second firing comes.
    ASSERT_TRUE(WaitFor([&] { return Read(runs) == QStringLiteral("Sp1\n"); }));
    EXPECT_EQ(runner.Run({"Sp2", "2", now}), AlarmCommandRunner::Outcome::StillRunning);
    EXPECT_TRUE(messages.Any(QStringLiteral("for Sp2 not started: the run for Sp1")));

    // Opening for writing creates the empty file whose existence ends the script's loop; the
    // temporary QFile closes it again at once.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
    // Without this the third run would find the file already there and end without waiting.
    QFile::remove(release);
    EXPECT_EQ(runner.Run({"Sp3", "3", now}), AlarmCommandRunner::Outcome::Started);
    ASSERT_TRUE(WaitFor([&] { return Read(runs) == QStringLiteral("Sp1\nSp3\n"); }));
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
    EXPECT_EQ(Read(runs), QStringLiteral("Sp1\nSp3\n"));  // Sp2 never ran
}

TEST_F(AlarmCommandRunnerTest, ProgramThatCannotStartIsLoggedAndDoesNotBlockTheNext)
{
    AlarmCommandRunner runner({"/nonexistent/alarm-program", {}});
    const QDateTime now = QDateTime::currentDateTime();
    // The outcome is not checked here; the failed start is judged by the log and by IsRunning.
    runner.Run({"Li1", "1", now});
    ASSERT_TRUE(WaitFor([&] { return messages.Any(QStringLiteral("cannot be started")); }));
    EXPECT_FALSE(runner.IsRunning());
    runner.SetCommand({"/bin/true", {}});
    EXPECT_EQ(runner.Run({"Li1", "1", now}), AlarmCommandRunner::Outcome::Started);
    EXPECT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
    // A runner constructed without a command reports NoCommand.
    EXPECT_EQ(AlarmCommandRunner().Run({"Li1", "1", now}), AlarmCommandRunner::Outcome::NoCommand);
}

TEST_F(AlarmCommandRunnerTest, RunStillGoingWhenTheRunnerEndsIsEnded)
{
    // Declared outside the block so that the process can still be looked up after the runner is
    // destroyed at the block's end.
    qint64 pid = 0;
    {
        // Sleeps longer than the 10 s limit of WaitFor, so the process cannot have ended by itself
        // within the waits here.
        AlarmCommandRunner runner({"/bin/sleep", {"30"}});
        runner.Run({"Bx2", "1", QDateTime::currentDateTime()});
        ASSERT_TRUE(WaitFor([&] { return messages.Any(QStringLiteral("for Bx2 started")); }));
        const QString started = messages.Lines().filter(QStringLiteral("for Bx2 started")).first();
        // Takes what follows "pid " and drops the one character after the number. Text that is not
        // a number gives 0, which the check on pid below catches.
        pid = started.section(QStringLiteral("pid "), 1).chopped(1).toLongLong();
    }
    ASSERT_GT(pid, 0);
    // An ended process keeps its /proc entry until its parent collects it, so this also requires
    // that the runner has done so by the end of its destructor.
    EXPECT_FALSE(QDir(QStringLiteral("/proc/%1").arg(pid)).exists());
    EXPECT_TRUE(messages.Any(QStringLiteral("for Bx2 still running: ended")));
}

// Three transitions go in and two lines come out, as Kind::None logs nothing. The clearing is 5 s
// after the firing, so 14:05:09.123 becomes 14:05:14.123.
TEST(AlarmLog, FiringAndClearingNameTimeRegionAndValue)
{
    Application();
    // This test has no fixture, so it collects the messages itself.
    AlarmMessages messages;
    const QDateTime when(QDate(2026, 3, 1), QTime(14, 5, 9, 123));
    LogAlarmTransition("Bx1", AlarmTransition::Kind::Fired, "41.20 \u00B0C", when);
    LogAlarmTransition("Bx1", AlarmTransition::Kind::Cleared, "35.00 \u00B0C", when.addSecs(5));
    LogAlarmTransition("Bx1", AlarmTransition::Kind::None, "-", when);
    const QStringList lines = messages.Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("alarm Bx1 fired at ") + LocalTimeText(when) + QStringLiteral(": 41.20 \u00B0C"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("alarm Bx1 cleared at 2026-03-01T14:05:14.123")));
}

}  // namespace
