#include "RecordingExport.h"

#include "AtomicFile.h"
#include "RawSnapshot.h"

#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

constexpr double kZeroCelsius = 273.15;

struct FormatName {
    const char* name;
    ExportFormat format;
    const char* extension;
};
constexpr FormatName kFormats[] = {{"tiff16", ExportFormat::Tiff16, "tiff"},
                                   {"tiff-float", ExportFormat::TiffFloat, "tiff"},
                                   {"csv", ExportFormat::Csv, "csv"},
                                   {"png16", ExportFormat::Png16, "png"}};

// "2026:12:15 19:30:25", the TIFF form of a date (UTC here).
std::string TiffDateTime(std::int64_t utcMs)
{
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &parts);
    return text;
}

// libtiff talks of its failures on standard error by default; they are told as results here.
void QuietTiff()
{
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

std::string WriteTiff(const RecordedFrame& frame, bool floats, const EmissivityCorrection& correction,
                      const std::string& path)
{
    QuietTiff();
    // A device, a pipe or a folder of that name stays what it is: renaming over it would replace it.
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status))
        return path + " is not a regular file";
    const std::string partial = path + ".part-" + std::to_string(getpid());
    TIFF* tiff = TIFFOpen(partial.c_str(), "w");
    if (!tiff)
        return std::string("cannot create ") + partial + ": " + std::strerror(errno);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(frame.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(frame.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, floats ? 32 : 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, floats ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    const std::string description = FrameDescription(frame, correction);
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
    TIFFSetField(tiff, TIFFTAG_MAKE, "VEXO Systems");
    if (frame.facts && !frame.facts->productName.empty())
        TIFFSetField(tiff, TIFFTAG_MODEL, frame.facts->productName.c_str());
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "VEXO IR Camera Player");
    if (const std::optional<std::int64_t> utcMs = frame.CaptureUtcMs())
        TIFFSetField(tiff, TIFFTAG_DATETIME, TiffDateTime(*utcMs).c_str());
    bool written = true;
    const std::vector<float> values = floats ? FrameValues(frame, correction) : std::vector<float>{};
    for (int y = 0; y < frame.height && written; ++y) {
        const void* row = floats ? static_cast<const void*>(&values[static_cast<std::size_t>(y) * frame.width])
                                 : static_cast<const void*>(&frame.counts[static_cast<std::size_t>(y) * frame.width]);
        written = TIFFWriteScanline(tiff, const_cast<void*>(row), static_cast<std::uint32_t>(y), 0) == 1;
    }
    const int error = errno;
    TIFFClose(tiff);
    std::error_code ignored;
    if (!written) {
        std::filesystem::remove(partial, ignored);
        return "cannot write " + partial + ": " + std::strerror(error);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        const std::string reason = "cannot name " + path + ": " + std::strerror(errno);
        std::filesystem::remove(partial, ignored);
        return reason;
    }
    return {};
}

}  // namespace

std::optional<ExportFormat> ExportFormatFromName(std::string_view name)
{
    for (const FormatName& entry : kFormats)
        if (name == entry.name)
            return entry.format;
    return std::nullopt;
}

const char* ExportExtension(ExportFormat format)
{
    for (const FormatName& entry : kFormats)
        if (entry.format == format)
            return entry.extension;
    return "";
}

std::string ExportFileName(int frameIndex, ExportFormat format)
{
    char name[64];
    std::snprintf(name, sizeof name, "frame-%06d.%s", frameIndex, ExportExtension(format));
    return name;
}

EmissivityCorrection ExportCorrection(const RecordedFrame& frame, const std::optional<EmissivityCorrection>& given)
{
    if (given)
        return *given;
    if (frame.facts && frame.facts->correction)
        return *frame.facts->correction;
    return {};
}

std::vector<float> FrameValues(const RecordedFrame& frame, const EmissivityCorrection& correction)
{
    std::vector<float> values(frame.counts.size());
    const TemperatureScale scale = frame.Scale();
    if (scale == TemperatureScale::Signal) {
        std::copy(frame.counts.begin(), frame.counts.end(), values.begin());
        return values;
    }
    const KelvinCorrector corrector(correction);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::optional<double> kelvin = corrector(*CountToKelvin(frame.counts[i], scale));
        values[i] = kelvin ? static_cast<float>(*kelvin - kZeroCelsius) : NAN;
    }
    return values;
}

std::string FrameCsv(const RecordedFrame& frame, const EmissivityCorrection& correction)
{
    const std::vector<float> values = FrameValues(frame, correction);
    const TemperatureScale scale = frame.Scale();
    const int decimals = scale == TemperatureScale::CentiKelvin ? 2 : scale == TemperatureScale::DeciKelvin ? 1 : 0;
    std::string text;
    text.reserve(values.size() * 8);
    char number[32];
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const float value = values[static_cast<std::size_t>(y) * frame.width + x];
            if (x > 0)
                text += ',';
            if (!std::isnan(value)) {
                std::snprintf(number, sizeof number, "%.*f", decimals, static_cast<double>(value));
                text += number;
            }
        }
        text += '\n';
    }
    return text;
}

std::string FrameDescription(const RecordedFrame& frame, const EmissivityCorrection& correction)
{
    RecordingFacts facts = frame.facts.value_or(RecordingFacts{});
    facts.correction = correction;
    std::string text = RecordingFactsText(facts);
    text += "frame=" + std::to_string(frame.index) + "\n";
    text += "time-ns=" + std::to_string(frame.timeNs) + "\n";
    return text;
}

std::string ExportFrame(const RecordedFrame& frame, ExportFormat format, const EmissivityCorrection& correction,
                        const std::string& path)
{
    if (frame.counts.empty())
        return "the frame holds no counts";
    switch (format) {
    case ExportFormat::Tiff16: return WriteTiff(frame, false, correction, path);
    case ExportFormat::TiffFloat: return WriteTiff(frame, true, correction, path);
    case ExportFormat::Csv: {
        const std::string text = FrameCsv(frame, correction);
        return WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    case ExportFormat::Png16: {
        RawFrame raw{frame.width, frame.height, frame.counts, frame.Scale()};
        const std::optional<std::vector<std::uint8_t>> png = RawSnapshotPng(raw, correction);
        if (!png)
            return "the PNG cannot be made";
        return WriteFileAtomically(path, *png);
    }
    }
    return "unknown format";
}
