/*
 * Turns a set of recording facts into a small text block and back again. Writing flattens the free
 * texts to one line each and prints numbers so that they read back exactly. Reading checks the
 * size and first line, splits the rest into lines and hands each key and value to a helper that
 * fills the facts; the two thermal parameters are held apart until the end, because they only
 * count as a pair. One bad line rejects the whole block, so a caller gets a full set or nothing.
 */
#include "RecordingFacts.h"

#include <charconv>
#include <cmath>

namespace {

// Both limits are in bytes. Three texts of 256 bytes plus keys and numbers stay far below 4096, so
// a written block passes the size check when read.
constexpr std::size_t kLongestBlock = 4096;
constexpr std::size_t kLongestValue = 256;

// Texts from the camera go into one line: line breaks and other control characters become
// spaces, so that a product name cannot forge a key of its own.
std::string OneLine(const std::string& text)
{
    // Cut to the limit ApplyLine enforces; a longer text would make the reader reject the whole
    // block.
    std::string line = text.substr(0, kLongestValue);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return line;
}

// The shortest text that reads back as exactly the same number: a fixed number of decimals
// would round a tiny reflected temperature to 0 K, which the reader then refuses.
std::string ExactNumber(double value)
{
    char digits[32];
    // Without a format or precision, to_chars gives the shortest text that round-trips, with a
    // point as decimal sign whatever the locale.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    return error == std::errc() ? std::string(digits, end) : std::string("nan");
}

std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "0.95x" fails. from_chars also accepts "nan" and "inf"; a
    // NaN let through would look like a missing parameter to ParseRecordingFacts.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Applies one "key=value" line to facts; false when a known key's value is bad.
bool ApplyLine(std::string_view key, std::string_view value, RecordingFacts& facts, double& emissivity,
               double& reflected)
{
    // Holds for unknown keys too, which otherwise fall through to the final return and are
    // ignored.
    if (value.size() > kLongestValue)
        return false;
    if (key == "scale") {
        const std::optional<TemperatureScale> scale = ScaleFromKey(value);
        facts.scale = scale.value_or(TemperatureScale::Signal);
        return scale.has_value();
    }
    if (key == "product")
        facts.productName = value;
    else if (key == "serial")
        facts.serial = value;
    else if (key == "address")
        facts.address = value;
    else if (key == "start-utc-ms") {
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), facts.startUtcMs);
        return error == std::errc() && end == value.data() + value.size() && facts.startUtcMs >= 0;
    } else if (key == "emissivity" || key == "reflected-kelvin") {
        const std::optional<double> number = ParseNumber(value);
        if (!number)
            return false;
        (key == "emissivity" ? emissivity : reflected) = *number;
    }
    return true;
}

}  // namespace

const char* ScaleKey(TemperatureScale scale)
{
    switch (scale) {
    case TemperatureScale::DeciKelvin: return "0.1 K";
    case TemperatureScale::CentiKelvin: return "0.01 K";
    case TemperatureScale::Signal: break;
    }
    return "signal";
}

std::optional<TemperatureScale> ScaleFromKey(std::string_view key)
{
    // Searching through ScaleKey keeps the texts in one place, but a new scale must be added to
    // this list to be readable.
    for (TemperatureScale scale :
         {TemperatureScale::Signal, TemperatureScale::DeciKelvin, TemperatureScale::CentiKelvin})
        if (key == ScaleKey(scale))
            return scale;
    return std::nullopt;
}

std::string RecordingFactsText(const RecordingFacts& facts)
{
    std::string text = std::string(kRecordingFactsHeader) + "\n";
    text += "scale=" + std::string(ScaleKey(facts.scale)) + "\n";
    text += "product=" + OneLine(facts.productName) + "\n";
    text += "serial=" + OneLine(facts.serial) + "\n";
    text += "address=" + OneLine(facts.address) + "\n";
    if (facts.correction) {
        text += "emissivity=" + ExactNumber(facts.correction->emissivity) + "\n";
        text += "reflected-kelvin=" + ExactNumber(facts.correction->reflectedKelvin) + "\n";
    }
    text += "start-utc-ms=" + std::to_string(facts.startUtcMs) + "\n";
    return text;
}

std::optional<RecordingFacts> ParseRecordingFacts(std::string_view bytes)
{
    if (bytes.size() > kLongestBlock)
        return std::nullopt;
    const std::string_view header = kRecordingFactsHeader;
    // The character after the header must end the line, so a first line ending in "12" does not
    // pass as "1".
    if (bytes.substr(0, header.size()) != header ||
        (bytes.size() > header.size() && bytes[header.size()] != '\n'))
        return std::nullopt;
    RecordingFacts facts;
    // NaN marks a parameter that no line has set; ParseNumber never returns it.
    double emissivity = NAN;
    double reflected = NAN;
    // A block of the header alone has no line break to skip; without the min, substr would throw.
    std::string_view rest = bytes.substr(std::min(bytes.size(), header.size() + 1));
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(rest.size(), end + 1));
        if (line.empty())
            continue;
        // Splits at the first "=", so "product=A=B" keeps "A=B" as its value.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            !ApplyLine(line.substr(0, equals), line.substr(equals + 1), facts, emissivity, reflected))
            return std::nullopt;
    }
    // Both parameters or neither: one alone is no correction anyone set.
    if (std::isnan(emissivity) != std::isnan(reflected))
        return std::nullopt;
    if (!std::isnan(emissivity)) {
        const EmissivityCorrection correction{emissivity, reflected};
        if (!IsValidCorrection(correction))
            return std::nullopt;
        facts.correction = correction;
    }
    return facts;
}
