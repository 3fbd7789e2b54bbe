#pragma once

#include <QLoggingCategory>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

// Collects the log messages of the program's categories at info level while it lives, as
// "category: text" lines, and puts the previous handler and rules back when it goes. One at a
// time per process.
//
// Threading: messages may come from any thread; lines() copies under the lock.
class CapturedLog {
public:
    explicit CapturedLog(const QString& rules = QStringLiteral("vexo.*.info=true"))
    {
        Clear();
        QLoggingCategory::setFilterRules(rules);
        previous_ = qInstallMessageHandler(&CapturedLog::Collect);
    }
    ~CapturedLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules({});
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(Lock());
        return Lines();
    }
    void Clear()
    {
        std::lock_guard lock(Lock());
        Lines().clear();
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Collect(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        std::lock_guard lock(Lock());
        Lines().push_back(std::string(context.category ? context.category : "") + ": " + text.toStdString());
    }

    QtMessageHandler previous_ = nullptr;
};
