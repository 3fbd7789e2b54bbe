#pragma once

#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>

#include <fstream>
#include <mutex>
#include <string>

// What the simulator serves, told in category "vexo.camsim" at info level (on with --verbose):
// one line per connection, request, telnet line, NetBIOS answer, DNS-SD event and video stream
// start; never one per frame.
Q_DECLARE_LOGGING_CATEGORY(lcCamsim)

// The simulator's request log: one JSON object per line, each with "time" (UTC, ISO 8601 with
// milliseconds) added. Written and flushed line by line so tests can read it while it runs.
// Login passwords are never written. Every record is also told in vexo.camsim (CamsimLogLine).
//
// Threading: Write from any service thread; the file is written under the object's lock.
class CamsimLog {
public:
    bool Open(const std::string& fileName);
    void Write(QJsonObject record);

private:
    std::mutex mutex_;
    std::ofstream file_;
};

// A log record as one line of vexo.camsim: its kind, then each other field as name=value (in
// the order of their names), texts in JSON quotes so that a camera text cannot break the line:
// get conn=3 header=false path=".version.product.name" peer="127.0.0.1" result=0
QString CamsimLogLine(const QJsonObject& record);
