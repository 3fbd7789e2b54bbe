#include "CamsimLog.h"

#include <QDateTime>
#include <QJsonDocument>

bool CamsimLog::Open(const std::string& fileName)
{
    file.open(fileName, std::ios::app);
    return file.is_open();
}

void CamsimLog::Write(QJsonObject record)
{
    std::lock_guard lock(mutex);
    if (!file.is_open())
        return;
    record.insert("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    file << QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString() << '\n';
    file.flush();
}
