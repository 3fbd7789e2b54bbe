#pragma once

#include <QJsonObject>

#include <fstream>
#include <mutex>
#include <string>

// The simulator's request log: one JSON object per line, each with "time" (UTC, ISO 8601 with
// milliseconds) added. Written and flushed line by line so tests can read it while it runs.
// Login passwords are never written.
class CamsimLog {
public:
    bool Open(const std::string& fileName);
    void Write(QJsonObject record);

private:
    std::mutex mutex;
    std::ofstream file;
};
