/*
 * Starts an alarm's command as a child process that learns of the firing through its environment,
 * and logs how the run goes. Run turns down an empty command or a second run beside a live one;
 * otherwise it puts a fresh QProcess in process_, connects the log handlers and starts it. The
 * handlers report later, and IsRunning asks the process itself, so no separate flag has to be kept
 * in step.
 */
#include "AlarmCommandRunner.h"

#include "AlarmLog.h"

#include <QProcess>

namespace {

// Waited at most twice, after terminate and after kill, so destruction can block its thread for
// about a second.
constexpr int kEndGraceMs = 500;

QStringList Words(const std::vector<std::string>& words)
{
    QStringList list;
    for (const std::string& word : words)
        list << QString::fromStdString(word);
    return list;
}

}  // namespace

QProcessEnvironment AlarmEnvironment(QProcessEnvironment base, const AlarmFiring& firing)
{
    // insert replaces a variable of the same name already in base; base is a copy, so the caller's
    // environment stays as it was.
    base.insert(QStringLiteral("VEXO_ALARM_REGION"), QString::fromStdString(firing.region));
    base.insert(QStringLiteral("VEXO_ALARM_VALUE"), QString::fromStdString(firing.value));
    base.insert(QStringLiteral("VEXO_ALARM_TIME"), LocalTimeText(firing.time));
    return base;
}

AlarmCommandRunner::AlarmCommandRunner(AlarmCommand command) : command_(std::move(command)) {}

AlarmCommandRunner::~AlarmCommandRunner()
{
    if (!IsRunning())
        return;
    qCInfo(lcAlarm, "alarm command %s for %s still running: ended", command_.program.c_str(), runningFor_.c_str());
    // Disconnected first, so that the end forced here is not also logged by the finished handler
    // as a command ended by a signal.
    process_->disconnect();
    process_->terminate();
    if (!process_->waitForFinished(kEndGraceMs))
        process_->kill();
    process_->waitForFinished(kEndGraceMs);
}

bool AlarmCommandRunner::IsRunning() const
{
    // A process that is still starting counts as running too. There is no process before the first
    // run.
    return process_ && process_->state() != QProcess::NotRunning;
}

AlarmCommandRunner::Outcome AlarmCommandRunner::Run(const AlarmFiring& firing)
{
    if (command_.IsEmpty())
        return Outcome::NoCommand;
    if (IsRunning()) {
        qCInfo(lcAlarm, "alarm command %s for %s not started: the run for %s (pid %lld) is still running",
               command_.program.c_str(), firing.region.c_str(), runningFor_.c_str(),
               static_cast<long long>(process_->processId()));
        return Outcome::StillRunning;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    // A command that reads its input meets the end at once; waiting for input would keep it
    // running and hold back later firings.
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setProcessEnvironment(AlarmEnvironment(QProcessEnvironment::systemEnvironment(), firing));
    // Kept after the run ends, but read only while IsRunning is true.
    runningFor_ = firing.region;
    QProcess* started = process_.get();
    // The handlers hold their own copies, so a SetCommand during the run does not change the names
    // they log.
    const std::string program = command_.program;
    const std::string region = firing.region;
    QObject::connect(started, &QProcess::started, started, [started, program, region] {
        qCInfo(lcAlarm, "alarm command %s for %s started (pid %lld)", program.c_str(), region.c_str(),
               static_cast<long long>(started->processId()));
    });
    QObject::connect(started, &QProcess::errorOccurred, started, [started, program, region](QProcess::ProcessError error) {
        // A crash arrives here as well, but the finished handler logs it. A failed start never
        // reaches finished, so it is logged here.
        if (error == QProcess::FailedToStart)
            qCWarning(lcAlarm, "alarm command %s for %s cannot be started: %s", program.c_str(), region.c_str(),
                      qUtf8Printable(started->errorString()));
    });
    QObject::connect(started, &QProcess::finished, started,
                     [program, region](int exitCode, QProcess::ExitStatus status) {
                         if (status == QProcess::CrashExit)
                             qCWarning(lcAlarm, "alarm command %s for %s ended by a signal", program.c_str(),
                                       region.c_str());
                         else
                             qCInfo(lcAlarm, "alarm command %s for %s ended with status %d", program.c_str(),
                                    region.c_str(), exitCode);
                     });
    // Started only after the handlers are connected, so that an early failure is not missed.
    process_->start(QString::fromStdString(command_.program), Words(command_.arguments));
    return Outcome::Started;
}
