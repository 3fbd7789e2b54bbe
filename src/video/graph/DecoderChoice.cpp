/*
 * Filters the offered factories down to hardware names, sorts them and closes the list with the
 * software decoder, so the result is never empty.
 */
#include "DecoderChoice.h"

#include <algorithm>
#include <sstream>

bool IsHardwareDecoder(const std::string& klass)
{
    std::istringstream parts(klass);
    // Whole parts are compared, so Codec/Decoder/Video/Hardware matches and a part such as
    // HardwareX does not.
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "Hardware")
            return true;
    return false;
}

std::vector<std::string> DecoderTrialOrder(const std::vector<DecoderCandidate>& candidates,
                                           const std::string& softwareDecoder, bool hardwareAllowed)
{
    std::vector<DecoderCandidate> hardware;
    if (hardwareAllowed)
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(hardware),
                     [&](const DecoderCandidate& c) { return c.name != softwareDecoder && IsHardwareDecoder(c.klass); });
    std::sort(hardware.begin(), hardware.end(), [](const DecoderCandidate& a, const DecoderCandidate& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.name < b.name;
    });
    std::vector<std::string> order;
    // A name offered twice keeps its first place, the one with the higher rank: a at 300, b at 200
    // and a at 100 give a, b.
    for (const DecoderCandidate& candidate : hardware)
        if (std::find(order.begin(), order.end(), candidate.name) == order.end())
            order.push_back(candidate.name);
    order.push_back(softwareDecoder);
    return order;
}
