/*
 * Turns a region's readings, frame by frame, into the firing and clearing of its alarm. Observe
 * takes one value through ConditionValue, then moves state_ between Clear, Dwelling and Fired:
 * ConditionHolds leads towards firing, ConditionCleared leads back. Since each call judges one
 * frame, time passes for the alarm only when Observe is called.
 */
#include "AlarmMonitor.h"

#include <algorithm>

AlarmMonitor::AlarmMonitor(AlarmRule rule, Clock clock) : rule_(rule), clock_(std::move(clock)) {}

AlarmTransition AlarmMonitor::Observe(const RegionReading& reading)
{
    AlarmTransition transition;
    // Read once per call, so the dwell and the reported time rest on the same moment.
    transition.at = clock_();
    if (!reading.inFrame) {
        if (state_ == State::Dwelling)
            state_ = State::Clear;
        return transition;
    }
    transition.value = ConditionValue(rule_.condition, reading);
    switch (state_) {
    case State::Fired:
        if (ConditionCleared(rule_, transition.value)) {
            state_ = State::Clear;
            transition.kind = AlarmTransition::Kind::Cleared;
        }
        return transition;
    case State::Clear:
        if (!ConditionHolds(rule_, transition.value))
            return transition;
        state_ = State::Dwelling;
        heldSince_ = transition.at;
        break;
    case State::Dwelling:
        if (!ConditionHolds(rule_, transition.value)) {
            state_ = State::Clear;
            return transition;
        }
        break;
    }
    // Reached from Clear as well, so a zero dwell fires on the first frame that holds (0 >= 0).
    // With a dwell of 2000 ms held since 10.0 s, a frame at 11.9 s does not fire and one at 12.0 s
    // does.
    if (transition.at - heldSince_ >= rule_.dwell) {
        state_ = State::Fired;
        transition.kind = AlarmTransition::Kind::Fired;
    }
    return transition;
}

ReadingValue ConditionValue(AlarmCondition condition, const RegionReading& reading)
{
    switch (condition) {
    case AlarmCondition::MaximumAbove: return reading.maximum;
    case AlarmCondition::MinimumBelow: return reading.minimum;
    case AlarmCondition::AverageAbove: return reading.average;
    }
    return reading.maximum;
}

bool ConditionHolds(const AlarmRule& rule, const ReadingValue& value)
{
    if (rule.condition == AlarmCondition::MinimumBelow)
        return !value || *value < rule.threshold;
    return value && *value > rule.threshold;
}

bool ConditionCleared(const AlarmRule& rule, const ReadingValue& value)
{
    // A negative hysteresis would clear an alarm whose condition still holds.
    const double hysteresis = std::max(0.0, rule.hysteresis);
    if (rule.condition == AlarmCondition::MinimumBelow)
        return value && *value >= rule.threshold + hysteresis;
    // With threshold 40 and hysteresis 2, an alarm fired at 41 stays fired at 39 and clears at 38.
    return !value || *value <= rule.threshold - hysteresis;
}
