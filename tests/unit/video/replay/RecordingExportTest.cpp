// Frames exported as files other tools read: TIFF read back through libtiff gives the counts and
// the temperatures, CSV gives the temperature matrix, and an export that fails leaves nothing.
#include "RecordingExport.h"
#include "RegionSeries.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr double kZeroCelsius = 273.15;

// A 4 x 3 frame in steps of 0.01 K: 20.00 °C rising by 1.00 K a pixel, one pixel at 0 K.
RecordedFrame SmallFrame()
{
    RecordedFrame frame;
    frame.index = 7;
    frame.timeNs = 233'000'000;
    frame.width = 4;
    frame.height = 3;
    // Count 29315 is 293.15 K, and each further 100 counts add 1 K, so pixel 10 is at 30.00 °C.
    for (int i = 0; i < 12; ++i)
        frame.counts.push_back(static_cast<std::uint16_t>(29315 + 100 * i));
    frame.counts[11] = 0;
    RecordingFacts facts;
    facts.scale = TemperatureScale::CentiKelvin;
    facts.productName = "VEXO T640";
    facts.startUtcMs = 1765827025000;
    frame.facts = facts;
    return frame;
}

// Each test gets an empty folder and has it removed afterwards, even when an assertion ended the
// test early. The process id keeps test programs running at the same time out of each other's
// files.
class ExportFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("vexo-export-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string File(const char* name) const { return (folder / name).string(); }
    std::filesystem::path folder;
};

// The numbers start at zero and the texts empty, so a tag missing from the file shows up as a
// failed comparison.
struct TiffContents {
    std::uint16_t bits = 0;
    std::uint16_t sampleFormat = 0;
    std::string description;
    std::string model;
    std::string dateTime;
    std::vector<std::uint8_t> pixels;  // rows packed
};

// Gives nothing if libtiff cannot open the file. Rows are read from top to bottom and packed
// without gaps, with samples in the machine's own byte order, so the pixels can be compared
// directly with a frame's memory.
std::optional<TiffContents> ReadTiff(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return std::nullopt;
    TiffContents contents;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // libtiff owns the text this points to, so each value is copied into a string before the file
    // is closed.
    char* text = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &contents.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &contents.sampleFormat);
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text))
        contents.description = text;
    if (TIFFGetField(tiff, TIFFTAG_MODEL, &text))
        contents.model = text;
    if (TIFFGetField(tiff, TIFFTAG_DATETIME, &text))
        contents.dateTime = text;
    // The row size is in bytes and follows the sample size: four pixels take 8 bytes as 16-bit
    // counts and 16 bytes as floats.
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    contents.pixels.resize(static_cast<std::size_t>(rowBytes) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        TIFFReadScanline(tiff, &contents.pixels[y * rowBytes], y, 0);
    TIFFClose(tiff);
    return contents;
}

TEST_F(ExportFolder, SixteenBitTiffHoldsTheCountsAndSaysHowToReadThem)
{
    const RecordedFrame frame = SmallFrame();
    // An empty string means success; a failed export returns a message, which the assertion then
    // prints.
    ASSERT_EQ(ExportFrame(frame, ExportFormat::Tiff16, {}, File("f.tiff")), "");
    const std::optional<TiffContents> tiff = ReadTiff(File("f.tiff"));
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tiff->bits, 16);
    EXPECT_EQ(tiff->sampleFormat, SAMPLEFORMAT_UINT);
    ASSERT_EQ(tiff->pixels.size(), frame.counts.size() * 2);
    EXPECT_EQ(std::memcmp(tiff->pixels.data(), frame.counts.data(), tiff->pixels.size()), 0);
    EXPECT_NE(tiff->description.find("scale=0.01 K\n"), std::string::npos) << tiff->description;
    EXPECT_NE(tiff->description.find("frame=7\n"), std::string::npos);
    EXPECT_EQ(tiff->model, "VEXO T640");
    EXPECT_EQ(tiff->dateTime, "2025:12:15 19:30:25");  // start plus 0.233 s, UTC
}

TEST_F(ExportFolder, FloatTiffAndCsvHoldCorrectedCelsius)
{
    const RecordedFrame frame = SmallFrame();
    const EmissivityCorrection correction{0.9, 293.15};
    ASSERT_EQ(ExportFrame(frame, ExportFormat::TiffFloat, correction, File("f.tiff")), "");
    ASSERT_EQ(ExportFrame(frame, ExportFormat::Csv, correction, File("f.csv")), "");
    const std::optional<TiffContents> tiff = ReadTiff(File("f.tiff"));
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tiff->bits, 32);
    EXPECT_EQ(tiff->sampleFormat, SAMPLEFORMAT_IEEEFP);
    std::vector<float> values(12);
    ASSERT_EQ(tiff->pixels.size(), values.size() * sizeof(float));
    std::memcpy(values.data(), tiff->pixels.data(), tiff->pixels.size());

    std::ifstream csv(File("f.csv"));
    std::vector<std::string> cells;
    int rows = 0;
    for (std::string line; std::getline(csv, line); ++rows) {
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        // getline yields no cell after a final comma. The last pixel is empty, so without this the
        // third row would give three cells and the total would be 11.
        if (!line.empty() && line.back() == ',')
            cells.push_back("");
    }
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(cells.size(), 12u);
    // Pixel 11 is left out because its correction has no value to dereference; it is checked on
    // its own below.
    for (int i = 0; i < 11; ++i) {
        const double expected = *CorrectedKelvin(293.15 + i, correction) - kZeroCelsius;
        EXPECT_NEAR(values[i], expected, 1e-3) << i;
        // The CSV has two decimals, so rounding alone may shift a value by up to 0.005; the float
        // image is held to a tighter limit.
        EXPECT_NEAR(std::stod(cells[i]), expected, 0.005) << i;
    }
    // 0 K: below what the surroundings alone reflect; no number.
    EXPECT_TRUE(std::isnan(values[11]));
    EXPECT_EQ(cells[11], "");
}

TEST_F(ExportFolder, FailedExportLeavesNoFile)
{
    const RecordedFrame frame = SmallFrame();
    for (ExportFormat format : {ExportFormat::Tiff16, ExportFormat::TiffFloat, ExportFormat::Csv, ExportFormat::Png16}) {
        // The subfolder is never created, so no format can open its output. The export must not
        // create the folder either, or the check for an empty folder fails.
        const std::string path = File("missing-folder/f.out");
        EXPECT_NE(ExportFrame(frame, format, {}, path), "") << ExportExtension(format);
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << ExportExtension(format);
    }
    // Something of that name that is no file (here a folder) is left as it is.
    const std::filesystem::path taken = folder / "frame.tiff";
    std::filesystem::create_directory(taken);
    EXPECT_NE(ExportFrame(frame, ExportFormat::Tiff16, {}, taken.string()), "");
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    // The folder made here is the only entry, so the failed export left no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// The CSV's numbers are written from a table of each count's text: every count of a wide span, in
// each scale, with and without a correction (values that fall below range, round halfway or come
// out as -0.00 among them), reads exactly as printf writes the pixel's own value.
TEST(FrameCsv, EveryValueReadsAsPrintfWritesIt)
{
    struct Case {
        const char* name;
        TemperatureScale scale;
        EmissivityCorrection correction;
        int decimals;
    };
    // The decimals are those expected in the file for each scale: none for raw counts, one for 0.1
    // K and two for 0.01 K.
    const Case cases[] = {
        {"signal", TemperatureScale::Signal, {}, 0},
        {"0.1 K", TemperatureScale::DeciKelvin, {}, 1},
        {"0.01 K", TemperatureScale::CentiKelvin, {}, 2},
        {"0.01 K, e 0.5", TemperatureScale::CentiKelvin, {0.5, 300.0}, 2},
        {"0.1 K, e 0.1", TemperatureScale::DeciKelvin, {0.1, 293.15}, 1},
    };
    RecordedFrame frame;
    frame.width = 256;
    frame.height = 160;
    // Counts from 0 K up past 100 degrees Celsius at 0.01 K, and every one at most 40 000 apart
    // from its neighbour, in an order that repeats none in a row.
    for (int i = 0; i < frame.width * frame.height; ++i)
        frame.counts.push_back(static_cast<std::uint16_t>(i % 2 ? 27000 + i / 4 : (i * 7919) % 65536));
    for (const Case& c : cases) {
        RecordingFacts facts;
        facts.scale = c.scale;
        // A frame without facts has no scale, so its raw counts are expected in the file.
        frame.facts = c.scale == TemperatureScale::Signal ? std::nullopt : std::optional(facts);
        std::string expected;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const std::uint16_t count = frame.counts[static_cast<std::size_t>(y) * frame.width + x];
                float value = count;
                if (c.scale != TemperatureScale::Signal) {
                    const std::optional<double> kelvin = CorrectedKelvin(*CountToKelvin(count, c.scale), c.correction);
                    // The subtraction is done in double and only the result narrowed to float.
                    // Values near a rounding boundary depend on that order, and the texts must
                    // match exactly.
                    value = kelvin ? static_cast<float>(*kelvin - kZeroCelsius) : NAN;
                }
                // The text stays empty for a value that is not a number. Its comma is still
                // written, so every row keeps 256 cells.
                char number[64] = "";
                if (!std::isnan(value))
                    std::snprintf(number, sizeof number, "%.*f", c.decimals, static_cast<double>(value));
                expected += (x > 0 ? "," : "") + std::string(number);
            }
            expected += '\n';
        }
        EXPECT_EQ(FrameCsv(frame, c.correction), expected) << c.name;
    }
}

TEST(RegionSeries, LinesGiveEachRegionsReadingInCelsius)
{
    const RecordedFrame frame = SmallFrame();
    // The box covers pixels at 20, 21, 24 and 25 °C, giving minimum 20.00, maximum 25.00 and mean
    // 22.50. The spot at 9, 9 lies outside the 4 x 3 frame; its line is still written, with the
    // three readings empty.
    const std::vector<MeasurementRegion> regions{{BoxRegion{0, 0, 2, 2}, "Bx1", std::nullopt},
                                                 {SpotRegion{9, 9, false}, "Sp1", std::nullopt}};
    const std::string lines = RegionSeriesLines(frame, ReadRegions(frame, regions, std::nullopt));
    EXPECT_EQ(lines, "7,0.233,Bx1,C,20.00,25.00,22.50\n7,0.233,Sp1,C,,,\n");
}

TEST(ExportFormat, NamesAndFileNames)
{
    EXPECT_EQ(ExportFormatFromName("tiff-float"), ExportFormat::TiffFloat);
    // A name must match in full; a near miss gives no format rather than a guess.
    EXPECT_FALSE(ExportFormatFromName("tif"));
    // The frame number is padded with zeros to six digits, so names sort in frame order up to
    // 999999.
    EXPECT_EQ(ExportFileName(42, ExportFormat::Png16), "frame-000042.png");
}

}  // namespace
