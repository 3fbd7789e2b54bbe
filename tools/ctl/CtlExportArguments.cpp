/*
 * Parses the export command line in two passes. The options that only export understands are taken
 * out first; the remaining words go to the parser of vexo-ctl measure, where the recording's file
 * stands in the place of the camera's address. Its result is then checked against export's own
 * options and merged in. A refusal at any step returns nothing and leaves the reason in error.
 */
#include "CtlExportArguments.h"

#include <charconv>
#include <cmath>

namespace {

// "A-B" of two numbers from 0 with A <= B; none otherwise.
template <typename Number>
std::optional<std::pair<Number, Number>> Range(const std::string& text)
{
    // The search starts at the second character, so a leading minus is read as a sign: "-5-9"
    // splits into -5 and 9 and is refused below as negative.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos)
        return std::nullopt;
    Number first{};
    Number last{};
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto a = std::from_chars(begin, begin + dash, first);
    const auto b = std::from_chars(begin + dash + 1, end, last);
    // Both numbers must fill their side completely; "10-20x" fails because the second one stops
    // before the x.
    if (a.ec != std::errc() || a.ptr != begin + dash || b.ec != std::errc() || b.ptr != end)
        return std::nullopt;
    // from_chars also reads "inf" and "nan" for floating types, and a nan would pass both
    // comparisons below.
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(first) || !std::isfinite(last))
            return std::nullopt;
    // Equal ends are allowed: 5-5 is the single frame 5.
    if (first < 0 || last < first)
        return std::nullopt;
    return std::pair{first, last};
}

}  // namespace

std::optional<ExportArguments> ParseExportArguments(const std::vector<std::string>& words, std::string& error)
{
    ExportArguments arguments;
    std::vector<std::string> rest;  // what vexo-ctl measure's parser reads
    bool formatGiven = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Help ends the parsing at once, so later words are not looked at and required options may
        // be missing.
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            return arguments;
        }
        const bool own = word == "--to" || word == "--format" || word == "--frames" || word == "--time";
        if (!own) {
            rest.push_back(word);
            continue;
        }
        if (i + 1 >= words.size()) {
            error = word + " needs a value";
            return std::nullopt;
        }
        // The next word is taken as the value whatever it looks like, even when it starts with a
        // dash.
        const std::string& value = words[++i];
        if (word == "--to") {
            arguments.folder = value;
        } else if (word == "--format") {
            const std::optional<ExportFormat> format = ExportFormatFromName(value);
            if (!format) {
                error = "--format needs tiff16, tiff-float, csv or png16, not \"" + value + "\"";
                return std::nullopt;
            }
            arguments.format = *format;
            // format has a default, so its value alone cannot show whether the option was given.
            formatGiven = true;
        } else if (word == "--frames") {
            if (!(arguments.frames = Range<int>(value))) {
                error = "--frames needs A-B, frame numbers from 0 with A <= B, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (!(arguments.seconds = Range<double>(value))) {
            error = "--time needs S-E, seconds from the first frame with S <= E, not \"" + value + "\"";
            return std::nullopt;
        }
    }
    const std::optional<MeasureArguments> measure = ParseMeasureArguments(rest, error, false);
    if (!measure) {
        // The measure parser speaks of an address where export has a file. This relies on the
        // words "address" and "missing" in its messages, so rewording them there changes the text
        // shown here.
        if (error.find("address") != std::string::npos)
            error = error.find("missing") != std::string::npos ? "the recording's file is missing"
                                                               : "one file only";
        return std::nullopt;
    }
    if (measure->seconds > 0 || measure->frames > 0 || measure->json) {
        error = "--seconds and --json are not export options (frames: --frames A-B)";
        return std::nullopt;
    }
    if (arguments.folder.empty() || !formatGiven) {
        error = arguments.folder.empty() ? "--to DIR is missing" : "--format is missing";
        return std::nullopt;
    }
    // FramesWanted would otherwise let the time range silently replace the frame numbers.
    if (arguments.frames && arguments.seconds) {
        error = "--frames and --time exclude each other";
        return std::nullopt;
    }
    if (!measure->regions.empty() && arguments.format != ExportFormat::Csv) {
        error = "regions are exported as CSV only: --format csv";
        return std::nullopt;
    }
    arguments.file = measure->address;
    arguments.regions = measure->regions;
    // Stays unset unless given, so that defaults do not replace the parameters stored in the
    // recording.
    if (measure->correctionGiven)
        arguments.correction = measure->correction;
    return arguments;
}
