#include "AlarmLog.h"

Q_LOGGING_CATEGORY(lcAlarm, "vexo.alarm", QtInfoMsg)

QString LocalTimeText(const QDateTime& when)
{
    // With an explicit offset, so a log read in another time zone or season stays exact.
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

void LogAlarmTransition(const std::string& region, AlarmTransition::Kind kind, const std::string& valueText,
                        const QDateTime& when)
{
    if (kind == AlarmTransition::Kind::None)
        return;
    qCInfo(lcAlarm, "alarm %s %s at %s: %s", region.c_str(), kind == AlarmTransition::Kind::Fired ? "fired" : "cleared",
           qUtf8Printable(LocalTimeText(when)), valueText.c_str());
}
