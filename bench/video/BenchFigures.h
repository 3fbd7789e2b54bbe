#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// The small measures and printing the video benchmarks share.

// CPU seconds (user + system) this process used so far.
double CpuSecondsOfThisProcess();
// Runs the Qt event loop for the given time.
void RunEventsFor(double seconds);
// The value at fraction (0.5: the median) of values; NaN when there are none.
double Percentile(std::vector<double> values, double fraction);
// value printed with format, or "-" when unknown (NaN or negative).
std::string Figure(double value, const char* format);

using ThreadLoadList = std::vector<std::pair<std::string, double>>;
// CPU per second of each thread between two readings of ThreadCpuSeconds, busiest first.
ThreadLoadList ThreadLoad(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
                          double seconds);
// One line: title, then every thread that used at least half a millisecond a second.
void PrintThreadLoad(const char* title, const ThreadLoadList& load);
