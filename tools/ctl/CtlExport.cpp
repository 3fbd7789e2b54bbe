// vexo-ctl export: frames of a recording of counts written as TIFF, CSV or PNG files, or the
// readings of regions over the recording as one CSV.
#include "AtomicFile.h"
#include "CtlCommand.h"
#include "CtlExportArguments.h"
#include "RecordingReader.h"
#include "RegionSeries.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// The frames the command line asks for, inside the recording; none (and why) when none is.
std::optional<std::pair<int, int>> FramesWanted(const ExportArguments& arguments, const RecordingReader& reader,
                                                std::string& error)
{
    const int last = reader.FrameCount() - 1;
    std::pair<int, int> frames{0, last};
    if (arguments.frames)
        frames = *arguments.frames;
    if (arguments.seconds) {
        // Whole nanoseconds, with the rest cut off: 1.5 s becomes 1500000000.
        const auto ns = [](double seconds) { return static_cast<std::int64_t>(seconds * 1e9); };
        frames = {reader.FrameAtTime(ns(arguments.seconds->first)), reader.FrameAtTime(ns(arguments.seconds->second))};
        // Times count from the first frame, whose own timestamp need not be 0. With frames at 0,
        // 0.1 and 0.2 s and a start of 0.15, a lookup that gives frame 1 (0.1 s) is moved on to
        // frame 2.
        if (reader.FrameTimes()[frames.first] - reader.FrameTimes().front() < ns(arguments.seconds->first))
            ++frames.first;  // the frame at or after the start
    }
    // A start behind the recording is an error, but an end behind it is only cut back. Of 100
    // frames, 90-200 becomes 90-99, while 100-200 is refused.
    if (frames.first > last) {
        error = "the recording has frames 0-" + std::to_string(last) + " only";
        return std::nullopt;
    }
    frames.second = std::min(frames.second, last);
    return frames;
}

// Collects all the rows in memory and writes them at the end, so a frame that cannot be decoded
// leaves no half-filled regions.csv.
int ExportRegions(const ExportArguments& arguments, RecordingReader& reader, std::pair<int, int> frames)
{
    std::string csv = RegionSeriesHeader();
    const bool read = ReadRegionSeries(reader, frames.first, frames.second, arguments.regions, arguments.correction,
                                       [&](const RecordedFrame& frame, const std::vector<RegionReading>& readings) {
                                           csv += RegionSeriesLines(frame, readings);
                                           return true;
                                       });
    const std::string path = (std::filesystem::path(arguments.folder) / "regions.csv").string();
    if (!read) {
        std::fprintf(stderr, "vexo-ctl: %s: a frame cannot be decoded; nothing written\n", arguments.file.c_str());
        return kCtlLocalFailure;
    }
    // An empty text from WriteFileAtomically means success.
    if (const std::string problem = WriteFileAtomically(path, std::vector<std::uint8_t>(csv.begin(), csv.end()));
        !problem.empty()) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", path.c_str(), problem.c_str());
        return kCtlLocalFailure;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

// Writes each frame as soon as it is decoded. When a later frame fails, the files already written
// stay, and their paths have been printed.
int ExportFrames(const ExportArguments& arguments, RecordingReader& reader, std::pair<int, int> frames)
{
    // The frame expected next, kept for the error message: after frame 7 is written it is 8, the
    // one to name if decoding stops there.
    int next = frames.first;
    // ReadInOrder returns false both when a frame cannot be decoded and when the callback stops
    // it. This flag tells the two apart, so a failed write is not reported a second time as a
    // decoding error.
    bool written = true;
    const bool read = reader.ReadInOrder(frames.first, frames.second, [&](const RecordedFrame& frame) {
        const std::string path =
            (std::filesystem::path(arguments.folder) / ExportFileName(frame.index, arguments.format)).string();
        const std::string problem =
            ExportFrame(frame, arguments.format, ExportCorrection(frame, arguments.correction), path);
        if (!problem.empty()) {
            std::fprintf(stderr, "vexo-ctl: %s: %s\n", path.c_str(), problem.c_str());
            written = false;
            return false;
        }
        std::printf("%s\n", path.c_str());
        next = frame.index + 1;
        return true;
    });
    if (!read && written)
        std::fprintf(stderr, "vexo-ctl: %s: frame %d cannot be decoded\n", arguments.file.c_str(), next);
    return read ? 0 : kCtlLocalFailure;
}

}  // namespace

// Checks the command line, then the recording, then the frame range, and only then creates the
// folder, so a request refused earlier leaves no new directory behind.
int RunExport(const std::vector<std::string>& words)
{
    std::string error;
    const std::optional<ExportArguments> arguments = ParseExportArguments(words, error);
    // Comes before the error check because a request for help returns arguments that are otherwise
    // unchecked.
    if (arguments && arguments->help)
        return PrintCommandUsage("export", stdout, 0);
    if (!arguments) {
        std::fprintf(stderr, "vexo-ctl: export: %s\n", error.c_str());
        return PrintCommandUsage("export", stderr, kCtlUsageError);
    }
    RecordingReader::Opened opened = RecordingReader::Open(arguments->file);
    if (!opened.reader) {
        std::fprintf(stderr, "vexo-ctl: %s\n", opened.message.c_str());
        return kCtlLocalFailure;
    }
    // Borrowed from opened, which has to stay alive until the export is done.
    RecordingReader& reader = *opened.reader;
    // Only a warning: the export goes on without the scale.
    if (!reader.HasFacts())
        std::fprintf(stderr, "vexo-ctl: %s: recorded without its temperature scale: signal counts only\n",
                     arguments->file.c_str());
    const std::optional<std::pair<int, int>> frames = FramesWanted(*arguments, reader, error);
    if (!frames) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", arguments->file.c_str(), error.c_str());
        return kCtlLocalFailure;
    }
    std::error_code made;
    std::filesystem::create_directories(arguments->folder, made);
    // Despite its name, made holds the error. A folder that already exists is not one.
    if (made) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", arguments->folder.c_str(), made.message().c_str());
        return kCtlLocalFailure;
    }
    return arguments->regions.empty() ? ExportFrames(*arguments, reader, *frames)
                                      : ExportRegions(*arguments, reader, *frames);
}
