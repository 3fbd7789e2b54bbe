/*
 * Turns the words after the video options into a MeasureArguments, or into one error text.
 * ParseMeasureArguments walks the words once, hands each option with its value to Apply, and
 * collects the remaining words as positional. Apply checks each value on its own through the
 * number parsers, while rules that span several options are checked after the walk. Labels come
 * last, because they are made from the complete list of regions.
 */
#include "CtlMeasureArguments.h"

#include "RegionLabels.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Positions are frame pixels; no frame of 16-bit counts is larger than this.
constexpr int kLargestCoordinate = 65535;

std::optional<int> WholeNumber(const std::string& text, int lowest, int highest)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, failure] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops before its end, a leading plus sign or blank
    // is no number to from_chars, and a value too large for int sets the failure code.
    if (text.empty() || failure != std::errc() || at != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<double> RealNumber(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod converts nothing from an empty text yet leaves end on the terminating zero, hence the
    // separate test. It also accepts "inf" and "nan", which isfinite turns away.
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "X,Y,..." with exactly count whole numbers; the last `sizes` of them from 1 up, the others
// coordinates from 0 up.
std::optional<std::vector<int>> NumberList(const std::string& text, std::size_t count, std::size_t sizes)
{
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // For a box, count is 4 and sizes 2, so the numbers at index 0 and 1 are coordinates and
        // those at 2 and 3 are sizes. The subtraction is unsigned, so sizes must not exceed count.
        const bool isSize = numbers.size() >= count - sizes;
        // A size may be one more than the largest coordinate: a box from 0 to 65535 is 65536 wide.
        const auto number = WholeNumber(part, isSize ? 1 : 0, isSize ? kLargestCoordinate + 1 : kLargestCoordinate);
        // A number beyond count ends the parse here. A trailing comma, as in "1,2,", leaves an
        // empty part, which WholeNumber rejects.
        if (!number || numbers.size() == count)
            return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Catches lists that are too short, such as "10,20" for a box.
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

std::optional<RegionShape> Shape(const std::string& option, const std::string& value)
{
    if (option == "--spot" || option == "--spot-mean") {
        const auto n = NumberList(value, 2, 0);
        return n ? std::optional<RegionShape>(SpotRegion{(*n)[0], (*n)[1], option == "--spot-mean"}) : std::nullopt;
    }
    if (option == "--box") {
        const auto n = NumberList(value, 4, 2);
        return n ? std::optional<RegionShape>(BoxRegion{(*n)[0], (*n)[1], (*n)[2], (*n)[3]}) : std::nullopt;
    }
    // Whatever is not a spot or a box is read as a line, so callers must pass only the four region
    // options.
    const auto n = NumberList(value, 4, 0);
    return n ? std::optional<RegionShape>(LineRegion{(*n)[0], (*n)[1], (*n)[2], (*n)[3]}) : std::nullopt;
}

const char* ShapeForm(const std::string& option)
{
    if (option == "--box")
        return "X,Y,W,H (pixels; W and H from 1)";
    if (option == "--line")
        return "X1,Y1,X2,Y2 (pixels)";
    return "X,Y (pixels)";
}

bool TakesValue(const std::string& option)
{
    // Must stay in step with Apply, which treats an option it has no branch for as --frames.
    for (const char* known : {"--spot", "--spot-mean", "--box", "--line", "--emissivity", "--reflected", "--seconds",
                              "--frames"})
        if (option == known)
            return true;
    return false;
}

// Applies one option with its value; false (error set) when the value is bad.
bool Apply(MeasureArguments& arguments, const std::string& option, const std::string& value, std::string& error)
{
    if (option == "--spot" || option == "--spot-mean" || option == "--box" || option == "--line") {
        const auto shape = Shape(option, value);
        if (!shape) {
            error = option + " needs " + ShapeForm(option) + ", not \"" + value + "\"";
            return false;
        }
        // The label stays empty until all regions are known.
        arguments.regions.push_back({*shape, {}, std::nullopt});
        return true;
    }
    if (option == "--emissivity") {
        const auto e = RealNumber(value);
        // Checked together with the default reflected temperature, so the verdict does not depend
        // on whether --reflected was given before or after.
        if (!e || !IsValidCorrection({*e, kDefaultReflectedKelvin})) {
            error = "--emissivity needs a number from 0.10 to 1.00";
            return false;
        }
        arguments.correction.emissivity = *e;
        arguments.correctionGiven = true;
        return true;
    }
    if (option == "--reflected") {
        const auto celsius = RealNumber(value);
        // Absolute zero itself is excluded, and 10000 is the highest value taken.
        if (!celsius || *celsius <= -273.15 || *celsius > 10000) {
            error = "--reflected needs a temperature in degrees Celsius above -273.15";
            return false;
        }
        // Kept in kelvin: 20 on the command line becomes 293.15.
        arguments.correction.reflectedKelvin = *celsius + 273.15;
        arguments.correctionGiven = true;
        return true;
    }
    const bool seconds = option == "--seconds";
    // Starts at 1 because 0 in either field means not limited. 86400 seconds are one day.
    const auto number = WholeNumber(value, 1, seconds ? 86400 : 1000000000);
    if (!number) {
        error = option + (seconds ? " needs a number from 1 to 86400" : " needs a number from 1 to 1000000000");
        return false;
    }
    (seconds ? arguments.seconds : arguments.frames) = *number;
    return true;
}

}  // namespace

std::optional<MeasureArguments> ParseMeasureArguments(const std::vector<std::string>& words, std::string& error,
                                                      bool regionsRequired)
{
    MeasureArguments arguments;
    // A pass of its own, so that help wins even when an earlier word is wrong or it stands where a
    // value is expected.
    for (const std::string& word : words) {
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            return arguments;
        }
    }
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--json") {
            arguments.json = true;
        } else if (TakesValue(word)) {
            if (i + 1 >= words.size()) {
                error = word + " needs a value";
                return std::nullopt;
            }
            // The next word is taken as the value whatever it looks like, so "--reflected -10"
            // works although -10 begins with a dash.
            if (!Apply(arguments, word, words[++i], error))
                return std::nullopt;
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option " + word;
            return std::nullopt;
        } else {
            positional.push_back(word);
        }
    }
    if (positional.size() != 1) {
        error = positional.empty() ? "the camera's address is missing" : "one address only, not \"" + positional[1] + "\"";
        return std::nullopt;
    }
    if (arguments.regions.empty() && regionsRequired) {
        error = "no region to measure: give --spot, --spot-mean, --box or --line";
        return std::nullopt;
    }
    // Fields left at 0 were not given, so two positive values mean both options were.
    if (arguments.seconds > 0 && arguments.frames > 0) {
        error = "--seconds and --frames exclude each other";
        return std::nullopt;
    }
    arguments.address = positional[0];
    std::vector<RegionKind> kinds;
    for (const MeasurementRegion& region : arguments.regions)
        kinds.push_back(region.Kind());
    // Made from the kinds of all regions in command-line order and then matched to them by index,
    // so neither list may be reordered in between.
    const std::vector<std::string> labels = LabelsInOrder(kinds);
    for (std::size_t i = 0; i < labels.size(); ++i)
        arguments.regions[i].label = labels[i];
    return arguments;
}
