// Alarm dwell and hysteresis against sequences of readings on a clock the test moves.

#include "AlarmMonitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Kind = AlarmTransition::Kind;

// One frame of a sequence: when it comes (ms from the start), what the region reads, and what
// the alarm must do. value none: below range; inFrame false: no reading at all.
struct Step {
    int atMs;
    ReadingValue value;
    Kind expected;
    bool inFrame = true;
};

RegionReading Reading(const ReadingValue& value, bool inFrame)
{
    RegionReading reading;
    reading.inFrame = inFrame;
    reading.unit = ReadingUnit::Kelvin;
    if (inFrame)
        reading.minimum = reading.maximum = reading.average = value;
    return reading;
}

void Play(const char* name, const AlarmRule& rule, const std::vector<Step>& steps)
{
    std::chrono::steady_clock::time_point now{};
    AlarmMonitor monitor(rule, [&now] { return now; });
    for (const Step& step : steps) {
        now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(step.atMs);
        const AlarmTransition transition = monitor.Observe(Reading(step.value, step.inFrame));
        EXPECT_EQ(transition.kind, step.expected) << name << " at " << step.atMs << " ms";
        EXPECT_EQ(transition.at, now) << name;
        if (transition.kind != Kind::None) {
            EXPECT_EQ(transition.value, step.value) << name << " at " << step.atMs << " ms";
        }
    }
}

TEST(AlarmMonitor, FiresAfterTheDwellOnceAndClearsPastTheHysteresis)
{
    // Maximum above 310 K, 2 K hysteresis, 500 ms dwell.
    Play("maximum above", {AlarmCondition::MaximumAbove, 310.0, 2.0, 500ms},
         {
             {0, 305.0, Kind::None},
             {100, 311.0, Kind::None},    // holds from here
             {400, 312.0, Kind::None},    // 300 ms: still dwelling
             {600, 311.5, Kind::Fired},   // 500 ms held
             {700, 313.0, Kind::None},    // fires once
             {800, 309.0, Kind::None},    // back under the threshold, not past the hysteresis
             {900, 311.0, Kind::None},    // over again: still the same firing
             {1000, 308.0, Kind::Cleared},  // 310 - 2
             {1100, 311.0, Kind::None},   // holds again: a new dwell
             {1599, 311.0, Kind::None},
             {1600, 311.0, Kind::Fired},
         });
}

TEST(AlarmMonitor, DwellStartsOverWhenTheConditionLapses)
{
    Play("interrupted dwell", {AlarmCondition::AverageAbove, 310.0, 1.0, 500ms},
         {
             {0, 311.0, Kind::None},
             {400, 310.0, Kind::None},  // at the threshold: the condition lapses
             {600, 311.0, Kind::None},  // held since 600 only
             {1000, 311.0, Kind::None},
             {1100, 311.0, Kind::Fired},
         });
    Play("no dwell", {AlarmCondition::MaximumAbove, 310.0, 0.0, 0ms},
         {
             {0, 310.5, Kind::Fired},
             {10, 310.0, Kind::Cleared},  // no hysteresis: back at the threshold clears
             {20, 310.5, Kind::Fired},
         });
}

TEST(AlarmMonitor, MinimumBelowTreatsBelowRangeAsColdest)
{
    Play("minimum below", {AlarmCondition::MinimumBelow, 280.0, 1.0, 200ms},
         {
             {0, 285.0, Kind::None},
             {100, std::nullopt, Kind::None},  // below range: holds
             {300, 279.0, Kind::Fired},
             {400, 280.5, Kind::None},         // above, not past 281
             {500, 281.0, Kind::Cleared},
         });
    Play("below range clears maximum above", {AlarmCondition::MaximumAbove, 300.0, 1.0, 0ms},
         {
             {0, 301.0, Kind::Fired},
             {100, std::nullopt, Kind::Cleared},
             {200, std::nullopt, Kind::None},
         });
}

TEST(AlarmMonitor, FramesWithoutAReadingNeitherClearNorCompleteTheDwell)
{
    Play("region off the frame", {AlarmCondition::MaximumAbove, 310.0, 1.0, 300ms},
         {
             {0, 311.0, Kind::None},
             {200, std::nullopt, Kind::None, false},  // no reading: the dwell starts over
             {400, 311.0, Kind::None},
             {700, 311.0, Kind::Fired},
             {800, std::nullopt, Kind::None, false},  // stays fired
             {900, 311.0, Kind::None},
             {1000, 305.0, Kind::Cleared},
         });
}

TEST(AlarmMonitor, RaisingTheThresholdClearsAtTheNextReading)
{
    std::chrono::steady_clock::time_point now{};
    AlarmMonitor monitor({AlarmCondition::MaximumAbove, 310.0, 1.0, 0ms}, [&now] { return now; });
    EXPECT_EQ(monitor.Observe(Reading(315.0, true)).kind, Kind::Fired);
    EXPECT_TRUE(monitor.IsFired());
    monitor.SetRule({AlarmCondition::MaximumAbove, 315.5, 1.0, 0ms});
    EXPECT_EQ(monitor.Observe(Reading(315.0, true)).kind, Kind::None);  // within the hysteresis
    monitor.SetRule({AlarmCondition::MaximumAbove, 320.0, 1.0, 0ms});
    EXPECT_EQ(monitor.Observe(Reading(315.0, true)).kind, Kind::Cleared);
    EXPECT_FALSE(monitor.IsFired());
}

}  // namespace
