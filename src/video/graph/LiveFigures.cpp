#include "LiveFigures.h"

#include <cmath>
#include <cstdio>

void LiveFigures::Update(std::uint64_t received, std::uint64_t shown, std::int64_t elapsedMs)
{
    // A count below the one before belongs to a new graph: it counts from zero.
    const std::uint64_t newReceived = received >= lastReceived_ ? received - lastReceived_ : received;
    const std::uint64_t newShown = shown >= lastShown_ ? shown - lastShown_ : shown;
    lastReceived_ = received;
    lastShown_ = shown;
    if (!started_) {
        started_ = true;  // the first look only sets where counting starts
        return;
    }
    if (elapsedMs > 0) {
        receivedRate_ = static_cast<double>(newReceived) * 1000.0 / static_cast<double>(elapsedMs);
        shownRate_ = static_cast<double>(newShown) * 1000.0 / static_cast<double>(elapsedMs);
    }
    if (newReceived > newShown)
        dropped_ += newReceived - newShown;
}

std::string LiveFigures::Text() const
{
    char text[96];
    const unsigned long long lost = dropped_;
    // The rates as shown, to a tenth: the long form only when the figures on screen differ.
    if (std::lround(receivedRate_ * 10) == std::lround(shownRate_ * 10))
        std::snprintf(text, sizeof text, "%.1f fps, %llu dropped", receivedRate_, lost);
    else
        std::snprintf(text, sizeof text, "%.1f fps in, %.1f shown, %llu dropped", receivedRate_, shownRate_, lost);
    return text;
}

std::string LiveFigures::Details() const
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "%.1f frames per second received, %.1f shown; %llu frames dropped since playing began",
                  receivedRate_, shownRate_, static_cast<unsigned long long>(dropped_));
    return text;
}
