/*
 * The 32-bit count wraps after about 49.7 days; subtract readings as unsigned values.
 */
#include "MonotonicClock.h"

#include <chrono>

std::uint32_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(now.count());
}
