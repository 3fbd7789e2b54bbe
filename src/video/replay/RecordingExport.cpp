#include "RecordingExport.h"

#include "RawSnapshot.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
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

// Every export file is written under a temporary name in its folder, then renamed to its own.
// No file is flushed to the disk one by one (a few milliseconds each, more than the writing itself
// on a many-frame export): a crash of the system may lose the latest files, never leave a part of
// one under its name.
std::string PartialName(const std::string& path)
{
    return path + ".part-" + std::to_string(getpid());
}

// A device, a pipe or a folder of that name stays what it is: renaming over it would replace it.
bool TakenByOtherThanFile(const std::string& path)
{
    std::error_code status;
    return std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status);
}

// Renames the complete partial file to path; the reason when it cannot (the partial file is gone).
std::string Publish(const std::string& partial, const std::string& path)
{
    if (std::rename(partial.c_str(), path.c_str()) == 0)
        return {};
    const std::string reason = "cannot name " + path + ": " + std::strerror(errno);
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return reason;
}

std::string WriteBytes(const std::string& path, std::string_view bytes)
{
    if (TakenByOtherThanFile(path))
        return path + " is not a regular file";
    const std::string partial = PartialName(path);
    const int file = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0)
        return "cannot create " + partial + ": " + std::strerror(errno);
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written < 0 && errno != EINTR)
            error = errno;
    }
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return "cannot write " + partial + ": " + std::strerror(error);
    }
    return Publish(partial, path);
}

std::string WriteTiff(const RecordedFrame& frame, bool floats, const EmissivityCorrection& correction,
                      const std::string& path)
{
    QuietTiff();
    if (TakenByOtherThanFile(path))
        return path + " is not a regular file";
    const std::string partial = PartialName(path);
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
    return Publish(partial, path);
}


// Each count's value in a frame (what FrameValues says of it), worked out once per count rather
// than once per pixel: a frame's counts span a range far narrower than its pixels are many.
class CountValues {
public:
    CountValues(const RecordedFrame& frame, const EmissivityCorrection& correction)
    {
        if (frame.counts.empty())
            return;
        const auto [lowest, highest] = std::minmax_element(frame.counts.begin(), frame.counts.end());
        lowest_ = *lowest;
        values_.resize(static_cast<std::size_t>(*highest - *lowest) + 1);
        const TemperatureScale scale = frame.Scale();
        const KelvinCorrector corrector(correction);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const auto count = static_cast<std::uint16_t>(lowest_ + i);
            if (scale == TemperatureScale::Signal) {
                values_[i] = count;
                continue;
            }
            const std::optional<double> kelvin = corrector(*CountToKelvin(count, scale));
            values_[i] = kelvin ? static_cast<float>(*kelvin - kZeroCelsius) : NAN;
        }
    }
    // count must be one of the frame's.
    float operator()(std::uint16_t count) const { return values_[count - lowest_]; }
    std::size_t Span() const { return values_.size(); }
    std::uint16_t Lowest() const { return lowest_; }

private:
    std::uint16_t lowest_ = 0;
    std::vector<float> values_;
};

// The CSV text of each count's value ("%.*f" with the scale's decimals; empty for NaN), written
// the first time the count is met in the frame, each in a slot of its own that is copied whole.
class CountTexts {
public:
    static constexpr std::size_t kSlot = 16;  // longer than any value's text ("-273.15", "11700.00")

    CountTexts(const CountValues& values, int decimals)
        : values_(values), decimals_(decimals), slots_(values.Span()), lengths_(values.Span(), kUnwritten)
    {
    }
    // Copies the count's text to out (kSlot bytes may be overwritten); returns its end.
    char* Write(std::uint16_t count, char* out)
    {
        const std::size_t i = count - values_.Lowest();
        if (lengths_[i] == kUnwritten)
            Make(count, i);
        std::memcpy(out, slots_[i].data(), kSlot);
        return out + lengths_[i];
    }

private:
    static constexpr std::uint8_t kUnwritten = 0xFF;

    void Make(std::uint16_t count, std::size_t i)
    {
        const float value = values_(count);
        lengths_[i] = 0;
        if (std::isnan(value))
            return;
        const std::to_chars_result written = std::to_chars(slots_[i].data(), slots_[i].data() + kSlot,
                                                           static_cast<double>(value), std::chars_format::fixed,
                                                           decimals_);
        if (written.ec == std::errc())
            lengths_[i] = static_cast<std::uint8_t>(written.ptr - slots_[i].data());
    }

    const CountValues& values_;
    int decimals_;
    std::vector<std::array<char, kSlot>> slots_;
    std::vector<std::uint8_t> lengths_;
};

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
    if (frame.Scale() == TemperatureScale::Signal) {
        std::copy(frame.counts.begin(), frame.counts.end(), values.begin());
        return values;
    }
    const CountValues table(frame, correction);
    std::transform(frame.counts.begin(), frame.counts.end(), values.begin(), table);
    return values;
}

std::string FrameCsv(const RecordedFrame& frame, const EmissivityCorrection& correction)
{
    const TemperatureScale scale = frame.Scale();
    const int decimals = scale == TemperatureScale::CentiKelvin ? 2 : scale == TemperatureScale::DeciKelvin ? 1 : 0;
    const CountValues values(frame, correction);
    CountTexts texts(values, decimals);
    // Room for every value's slot and its separator; cut to what was written.
    std::string text(frame.counts.size() * (CountTexts::kSlot + 1) + 1, '\0');
    char* out = text.data();
    const std::uint16_t* count = frame.counts.data();
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x, ++count) {
            if (x > 0)
                *out++ = ',';
            out = texts.Write(*count, out);
        }
        *out++ = '\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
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
        return WriteBytes(path, FrameCsv(frame, correction));
    }
    case ExportFormat::Png16: {
        RawFrame raw{frame.width, frame.height, frame.counts, frame.Scale(), std::nullopt};
        const std::optional<std::vector<std::uint8_t>> png = RawSnapshotPng(raw, correction);
        if (!png)
            return "the PNG cannot be made";
        return WriteBytes(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    }
    }
    return "unknown format";
}
