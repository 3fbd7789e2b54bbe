// A recording's facts blocks come from a file anyone may hand over: any bytes must give facts or
// none, never a crash, and facts read back must write out and read again as the same.
#include "RecordingFacts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<RecordingFacts> facts =
        ParseRecordingFacts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (facts) {
        const std::optional<RecordingFacts> again = ParseRecordingFacts(RecordingFactsText(*facts));
        if (!again || again->scale != facts->scale || again->startUtcMs != facts->startUtcMs ||
            again->correction.has_value() != facts->correction.has_value())
            std::abort();
    }
    return 0;
}
