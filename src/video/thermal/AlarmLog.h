#pragma once

#include "AlarmMonitor.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <string>

// The record of alarms: "vexo.alarm", shown by default from information up, so that every
// firing and clearing, with its time, region and value, and what the alarm's command did, can be
// read back from the player's log (the journal for a desktop session).
Q_DECLARE_LOGGING_CATEGORY(lcAlarm)

// "alarm Bx1 fired at 2026-03-01T14:05:09.123+01:00: 41.20 °C" (or "cleared").
// Threading: any thread.
void LogAlarmTransition(const std::string& region, AlarmTransition::Kind kind, const std::string& valueText,
                        const QDateTime& when);

// The moment as alarms and measurements write it: local time, ISO 8601 with milliseconds and the
// offset from UTC ("2026-03-01T14:05:09.123+01:00").
QString LocalTimeText(const QDateTime& when);
