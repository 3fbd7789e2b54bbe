// EnumerateFormats, ReadFrameRates, GetFrameRate and SetFrameRate of the video object against a
// scripted stream configuration.

#include "VideoFakes.h"

#include <gtest/gtest.h>

namespace {

// The video object with the seams that put a scripted source and frame-rate bounds in place.
class ScriptedCapture : public CVMR_Capture {
public:
    using CVMR_Capture::CVMR_Capture;
    using CVMR_Capture::SetFrameRateBounds;
    using CVMR_Capture::SetFrameRates;
    using CVMR_Capture::SetSource;
};

// The fake source reads config in place, so a test scripts the camera by changing config, even
// after SetUp has handed the source over. What the capture applies is collected in config.applied.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { capture.SetSource(std::make_unique<FakeSource>(config)); }
    // Members are destroyed in reverse order, so config goes before capture. Dropping the source
    // here keeps the capture from holding one whose configuration is already gone.
    void TearDown() override { capture.SetSource(nullptr); }

    std::vector<std::int32_t> AppliedIndices() const
    {
        // The sourceStream field serves as a marker: Offer writes the capability's index into it,
        // and it is read back here from the formats applied.
        std::vector<std::int32_t> indices;
        for (const Capability& format : config.applied)
            indices.push_back(format.sourceStream);
        return indices;
    }
    // Numbers each capability by its index so that applied formats can be told apart.
    void Offer(std::vector<std::optional<Capability>> capabilities)
    {
        // An empty entry stands for a capability that cannot be read. It stays in the list, so the
        // ones after it keep their index.
        for (std::size_t i = 0; i < capabilities.size(); ++i)
            if (capabilities[i])
                capabilities[i]->sourceStream = static_cast<std::int32_t>(i);
        config.capabilities = std::move(capabilities);
        config.current = MakeCapability("YUY2", 160, 120);
        // The marker -1 matches no index, so the format in force at the start cannot be mistaken
        // for an offered one.
        config.current->sourceStream = -1;
    }

    RecordingFrame frame;
    ScriptedCapture capture{frame};
    FakeStreamConfig config;
};

struct EnumerateCase {
    const char* label;
    std::vector<std::optional<Capability>> capabilities;
    std::int32_t formatIndex;
    std::vector<std::string> names;
    std::int32_t selected;
    std::vector<std::int32_t> applied;  // capability indices, in the order applied
};

TEST_F(Catalogue, EnumerateNamesAppliesAndSelects)
{
    const auto F7M3 = MakeCapability("F7M3");
    // With -1 as the request, capability 0 is applied first and then each F7M3 format as it is
    // met. For F7M3, F7M2, F7M3 that gives 0 as the default, 0 again as an own format, then 2,
    // which stays selected. A request of 0 or more applies just that index, or nothing when it
    // lies beyond the list.
    const EnumerateCase cases[] = {
        {"network source: default is the own video format",
         {MakeCapability("F7M2"), F7M3, MakeCapability("mp4v", 640, 480)}, -1,
         {"IR only (640 x 480)", "Video (800 x 480)", "MPEG4 (640 x 480)"}, 1, {0, 1}},
        {"two own video formats: the later wins",
         {F7M3, MakeCapability("F7M2"), F7M3}, -1,
         {"Video (800 x 480)", "IR only (640 x 480)", "Video (800 x 480)"}, 2, {0, 0, 2}},
        {"local camera: capability 0 by default",
         {MakeCapability("YUY2", 320, 240), MakeCapability("UYVY", 640, 480)}, -1,
         {"Video (320 x 240)", "Video (640 x 480)"}, 0, {0}},
        {"an index without entry holds an empty name",
         {MakeCapability("YUY2", 320, 240, FormatType::Other), MakeCapability("ZZZZ")}, -1,
         {"", "Unknown"}, 0, {0}},
        {"trailing capabilities without entry add nothing",
         {MakeCapability("H264"), MakeCapability("YUY2", 1, 1, FormatType::Other)}, -1, {"H.264 (0 x 0)"}, 0, {0}},
        {"unreadable capability keeps the others' indices",
         {MakeCapability("F7M2"), std::nullopt, MakeCapability("H264", 640, 480)}, -1,
         {"IR only (640 x 480)", "", "H.264 (640 x 480)"}, 0, {0}},
        {"requested index is applied and selected",
         {MakeCapability("F7M2"), F7M3, MakeCapability("mp4v", 640, 480)}, 2,
         {"IR only (640 x 480)", "Video (800 x 480)", "MPEG4 (640 x 480)"}, 2, {2}},
        {"requested index beyond the list applies nothing",
         {MakeCapability("F7M2"), F7M3}, 5, {"IR only (640 x 480)", "Video (800 x 480)"}, 0, {}},
    };
    for (const EnumerateCase& c : cases) {
        // Cleared for each row because the fake only adds to this list.
        config.applied.clear();
        // No row expects 99, so a selection left untouched by EnumerateFormats would be noticed.
        // The request for index 5 of two formats must bring it back to 0.
        capture.SetSelectedFormat(99);
        Offer(c.capabilities);
        EXPECT_EQ(capture.EnumerateFormats(c.formatIndex), kVideoOk) << c.label;
        EXPECT_EQ(capture.FormatNames(), c.names) << c.label;
        EXPECT_EQ(capture.SelectedFormat(), c.selected) << c.label;
        EXPECT_EQ(AppliedIndices(), c.applied) << c.label;
    }
}

TEST_F(Catalogue, EnumerateRecordsTheCurrentFormat)
{
    // Offer leaves YUY2 at 160 x 120 as the current format. The values expected below are those of
    // capability 1, so the current format must be read after the requested one has been applied.
    Offer({MakeCapability("F7M2"), MakeCapability("mp4v", 640, -480)});
    capture.EnumerateFormats(1);
    EXPECT_EQ(capture.CurrentSubtype(), MediaSubtype::FromFourCC("mp4v"));
    EXPECT_EQ(capture.VideoWidth(), 640);
    EXPECT_EQ(capture.VideoHeight(), 480);  // stored positive
}

TEST_F(Catalogue, OddCapabilityBlockNamesNothingButStillReadsTheCurrentFormat)
{
    Offer({MakeCapability("F7M3"), MakeCapability("YUY2", 320, 240)});
    // A block size other than the expected one means the capabilities cannot be interpreted. The
    // old names are dropped and nothing is applied, but the selection stays at 1 and the call
    // still succeeds.
    config.capsBlockSize = 64;
    // Has to come after Offer, which sets a current format of its own.
    config.current = MakeCapability("UYVY", 720, -576);
    capture.SetFormatNames({"old"});
    capture.SetSelectedFormat(1);

    EXPECT_EQ(capture.EnumerateFormats(-1), kVideoOk);
    EXPECT_TRUE(capture.FormatNames().empty());
    EXPECT_TRUE(config.applied.empty());
    EXPECT_EQ(capture.SelectedFormat(), 1);
    EXPECT_EQ(capture.VideoWidth(), 720);
    EXPECT_EQ(capture.VideoHeight(), 576);
    EXPECT_EQ(capture.CurrentSubtype(), MediaSubtype::FromFourCC("UYVY"));
}

TEST_F(Catalogue, EnumerateReportsFailuresOfTheSource)
{
    Offer({MakeCapability("F7M2")});
    // With no capabilities and no current format, the failed read of the current format decides
    // the result.
    config.capabilities.clear();
    config.current.reset();
    EXPECT_TRUE(Failed(capture.EnumerateFormats(-1)));  // current format unreadable

    // Without a source the call fails before it touches the names, so the old list survives,
    // unlike in the case of the odd block size.
    capture.SetSource(nullptr);
    capture.SetFormatNames({"kept"});
    EXPECT_TRUE(Failed(capture.EnumerateFormats(-1)));  // no stream configuration
    EXPECT_EQ(capture.FormatNames(), std::vector<std::string>{"kept"});
}

Capability WithIntervals(const char* fourCC, std::int64_t fastest, std::int64_t slowest)
{
    // Intervals are in units of 100 ns, so 400'000 is 25 fps. The fastest rate has the shortest
    // interval and therefore goes into the minimum.
    Capability c = MakeCapability(fourCC, 640, 480);
    c.minFrameInterval = fastest;
    c.maxFrameInterval = slowest;
    c.avgTimePerFrame = fastest;
    return c;
}

TEST_F(Catalogue, ReadFrameRatesUsesTheLastCapabilityOfTheCurrentSubtype)
{
    // Both H264 entries match the current subtype and the later one wins: 333'333 gives 30 fps and
    // 1'333'333 gives 7.5, where the first entry would have given 25 for both. The YUY2 entry at
    // 50 fps is passed over.
    config.capabilities = {WithIntervals("H264", 400'000, 400'000), WithIntervals("YUY2", 200'000, 200'000),
                           WithIntervals("H264", 333'333, 1'333'333)};
    // Its zero intervals show that the current format supplies only the subtype to look for, not
    // the range.
    config.current = WithIntervals("H264", 0, 0);
    capture.ReadFrameRates();
    EXPECT_FLOAT_EQ(capture.MaxFrameRate(), 30.0f);
    EXPECT_FLOAT_EQ(capture.MinFrameRate(), 7.5f);
    EXPECT_EQ(capture.FrameRates(), (std::vector<float>{30, 15, 7.5f}));
}

TEST_F(Catalogue, ReadFrameRatesKeepsThePreviousRangeWithoutAMatch)
{
    capture.SetFrameRateBounds(25, 3);
    capture.SetFrameRates({25, 12.5f});
    // The bounds are set once, before the first call, so the same values must survive each of the
    // reads in turn.
    const auto keepsPrevious = [&](const char* label) {
        capture.ReadFrameRates();
        EXPECT_FLOAT_EQ(capture.MaxFrameRate(), 25) << label;
        EXPECT_EQ(capture.FrameRates(), (std::vector<float>{25, 12.5f})) << label;
    };
    config.capabilities = {WithIntervals("YUY2", 333'333, 666'666)};
    config.current = WithIntervals("H264", 0, 0);
    keepsPrevious("other subtype");
    config.capabilities = {WithIntervals("H264", 0, 0)};
    keepsPrevious("zero intervals");
    // This capability would match and give 30 fps, so only the block size set next can be what
    // holds the old range.
    config.capabilities = {WithIntervals("H264", 333'333, 666'666)};
    config.capsBlockSize = 100;
    keepsPrevious("odd block size");
    // The right block size is restored so that the unreadable current format is the only obstacle
    // left.
    config.capsBlockSize = kVideoCapsBlockSize;
    config.current.reset();
    keepsPrevious("current format unreadable");
}

TEST_F(Catalogue, GetFrameRateFallsBackTo60)
{
    config.current = WithIntervals("H264", 400'000, 400'000);
    EXPECT_DOUBLE_EQ(capture.GetFrameRate(), 25.0);
    // An interval of zero has no finite rate, so the fallback applies instead of a division by
    // zero.
    config.current->avgTimePerFrame = 0;
    EXPECT_DOUBLE_EQ(capture.GetFrameRate(), 60.0);
    config.current = MakeCapability("H264", 640, 480, FormatType::Other);
    // The interval is usable, but the format is not a video header, so it must not be consulted.
    config.current->avgTimePerFrame = 400'000;
    EXPECT_DOUBLE_EQ(capture.GetFrameRate(), 60.0);
    config.current.reset();
    EXPECT_DOUBLE_EQ(capture.GetFrameRate(), 60.0);
    capture.SetSource(nullptr);
    EXPECT_DOUBLE_EQ(capture.GetFrameRate(), 60.0);
}

TEST_F(Catalogue, SetFrameRateClampsToTheRangeAndAppliesTheInterval)
{
    capture.SetFrameRateBounds(30, 7.5f);
    // 100 is capped to 30 and 1 is raised to 7.5 before the conversion. For 15, 10'000'000 / 15 is
    // 666'666.67, which is cut to 666'666.
    const std::pair<double, std::int64_t> cases[] = {{100, 333'333}, {1, 1'333'333}, {15, 666'666}};
    for (const auto& [rate, interval] : cases) {
        // Each row starts from the same current format, whatever the previous one applied.
        config.current = WithIntervals("H264", 333'333, 1'333'333);
        config.applied.clear();
        EXPECT_EQ(capture.SetFrameRate(rate), kVideoOk) << rate;
        // Stops the test here if nothing was applied, since the next line reads the first element.
        ASSERT_EQ(config.applied.size(), 1u) << rate;
        EXPECT_EQ(config.applied[0].avgTimePerFrame, interval) << rate;
    }
}

TEST_F(Catalogue, SetFrameRateAppliesNothingItCannotExpress)
{
    config.current = MakeCapability("H264", 640, 480, FormatType::Other);
    capture.SetFrameRateBounds(30, 7.5f);
    EXPECT_EQ(capture.SetFrameRate(15), kVideoOk);  // not a video header: the read's result
    // No range read yet: the clamped rate is zero, which has no frame interval.
    config.current = WithIntervals("H264", 333'333, 333'333);
    // With both bounds at zero, 15 is capped to 0. The call must fail, and the check below covers
    // this call and the one before it.
    capture.SetFrameRateBounds(0, 0);
    EXPECT_TRUE(Failed(capture.SetFrameRate(15)));
    EXPECT_TRUE(config.applied.empty());
}

}  // namespace
