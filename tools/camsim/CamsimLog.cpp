/*
 * Turns each log record into a readable line for the logging category and a JSON line for the
 * file. Write tells the record in the category first, then adds the time to its own copy and
 * appends that under the lock.
 */
#include "CamsimLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

Q_LOGGING_CATEGORY(lcCamsim, "vexo.camsim", QtWarningMsg)

namespace {

QString TextOf(const QJsonValue& value)
{
    if (value.isString()) {
        // A one-element array makes the JSON writer quote and escape the text.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the array's brackets: ["a"] is 5 bytes, and mid(1, 3) leaves "a" with its quotes.
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isDouble())
        return QString::number(value.toDouble());
    return "null";
}

}  // namespace

QString CamsimLogLine(const QJsonObject& record)
{
    QString line = record.value("kind").toString();
    for (auto field = record.begin(); field != record.end(); ++field) {
        if (field.key() != "kind")
            line += ' ' + field.key() + '=' + TextOf(field.value());
    }
    return line;
}

bool CamsimLog::Open(const std::string& fileName)
{
    file_.open(fileName, std::ios::app);
    return file_.is_open();
}

void CamsimLog::Write(QJsonObject record)
{
    // Spares building the line while the category is off, as it is by default.
    if (lcCamsim().isInfoEnabled())
        qCInfo(lcCamsim).noquote() << CamsimLogLine(record);
    std::lock_guard lock(mutex_);
    if (!file_.is_open())
        return;
    // Stamped under the lock, so the file's lines stand in the order of stamping; the category
    // line goes without a time.
    record.insert("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    file_ << QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString() << '\n';
    file_.flush();
}
