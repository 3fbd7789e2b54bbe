#pragma once

#include "RegionReading.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// The alarm of one measurement region: a condition on one of the region's values, held for a
// dwell time before the alarm fires, and a hysteresis the value must come back past before the
// alarm clears and may fire again. The rules:
//
// - The condition holds while the value lies strictly past the threshold: maximum above,
//   minimum below, or average above it.
// - The alarm fires once the condition has held, frame after frame, for the dwell time (at the
//   first frame that shows it, with no dwell). A frame that does not show it starts the dwell
//   over. Firing happens once: it does not repeat while the value stays past the threshold.
// - A fired alarm clears once the value comes back past the threshold by at least the
//   hysteresis (maximum at or below threshold - hysteresis; minimum at or above threshold +
//   hysteresis). Between the two it stays fired. Only after clearing can it fire again, again
//   after the dwell.
// - "Below range" (see EmissivityCorrection.h) is colder than any threshold: it holds "minimum
//   below" and clears "maximum above" and "average above".
// - A frame on which the region has no reading (outside the frame, a stream without counts)
//   says nothing: a fired alarm stays fired, a dwell under way starts over at the next reading.
// - A rule changed while the alarm is fired is judged at the next reading: raising the
//   threshold above the value clears the alarm then (once past the hysteresis too).
//
// Threshold and hysteresis are in the reading's unit (kelvin of the object, or signal counts); a
// negative hysteresis counts as none.
//
// Threading: one object per region, used on one thread at a time. The clock is injected, so
// tests drive time themselves.

enum class AlarmCondition : std::int32_t { MaximumAbove = 0, MinimumBelow = 1, AverageAbove = 2 };

struct AlarmRule {
    AlarmCondition condition = AlarmCondition::MaximumAbove;
    double threshold = 0;
    double hysteresis = 0;
    std::chrono::milliseconds dwell{0};
};

// What one reading did to the alarm. value: the value the condition looked at (none: below range).
struct AlarmTransition {
    enum class Kind { None, Fired, Cleared } kind = Kind::None;
    ReadingValue value;
    std::chrono::steady_clock::time_point at;
};

class AlarmMonitor {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit AlarmMonitor(AlarmRule rule, Clock clock = &std::chrono::steady_clock::now);

    const AlarmRule& Rule() const { return rule_; }
    void SetRule(const AlarmRule& value) { rule_ = value; }
    bool IsFired() const { return state_ == State::Fired; }

    // Judges the region's reading of a new frame, at the clock's time.
    AlarmTransition Observe(const RegionReading& reading);

private:
    enum class State { Clear, Dwelling, Fired };

    AlarmRule rule_;
    Clock clock_;
    State state_ = State::Clear;
    std::chrono::steady_clock::time_point heldSince_;
};

// The value of reading the condition looks at.
ReadingValue ConditionValue(AlarmCondition condition, const RegionReading& reading);
// True when value lies past the rule's threshold.
bool ConditionHolds(const AlarmRule& rule, const ReadingValue& value);
// True when value lies back past the threshold by the hysteresis.
bool ConditionCleared(const AlarmRule& rule, const ReadingValue& value);
