/*
 * Turns a benchmark's raw readings into printable figures: CPU time, percentiles and load per
 * thread. CPU readings are running totals, so a load needs two of them and the seconds between. An
 * unknown value travels as NaN or a negative number and is printed as a dash.
 */
#include "BenchFigures.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

double CpuSecondsOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunEventsFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // Nearest rank without interpolation: five values at 0.5 give ceil(2.5) - 1 = 2, the third
    // smallest.
    const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

std::string Figure(double value, const char* format)
{
    if (std::isnan(value) || value < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

ThreadLoadList ThreadLoad(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
                          double seconds)
{
    ThreadLoadList load;
    for (const auto& [name, total] : after) {
        const auto earlier = before.find(name);
        // A name absent from the first reading counts from zero: 0.3 s used over 2 s gives 0.15.
        // Names found just in the first reading are left out.
        load.emplace_back(name, (total - (earlier == before.end() ? 0.0 : earlier->second)) / seconds);
    }
    std::sort(load.begin(), load.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return load;
}

void PrintThreadLoad(const char* title, const ThreadLoadList& load)
{
    std::printf("%s:", title);
    for (const auto& [name, perSecond] : load)
        if (perSecond >= 0.0005)
            std::printf(" %s %.3f;", name.c_str(), perSecond);
    std::printf("\n");
}
