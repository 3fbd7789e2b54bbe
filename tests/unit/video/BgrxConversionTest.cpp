// The video sink's conversion into BGRx: which frames take libyuv's fast path, and that the fast
// path gives what GStreamer's own converter gives (planes, strides, matrices, odd sizes). What
// the sink makes of every kind of input is tested on the sink (RendererSurfaceTest).

#include "BgrxConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace {

struct GstSetup : ::testing::Environment {
    void SetUp() override { gst_init(nullptr, nullptr); }
};
const auto* const kGst = ::testing::AddGlobalTestEnvironment(new GstSetup);

GstVideoInfo InfoOf(GstVideoFormat format, int width, int height, const char* colorimetry = nullptr)
{
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, static_cast<guint>(width), static_cast<guint>(height));
    if (colorimetry)
        gst_video_colorimetry_from_string(&info.colorimetry, colorimetry);
    return info;
}

struct PlanCase {
    const char* what;
    GstVideoFormat format;
    const char* colorimetry;  // null: GStreamer's default for the size (BT.601 for SD)
    bool interlaced;
    BgrxConversion expected;
};

TEST(BgrxConversionPlan, FastOnlyWhereLibyuvMatchesTheGeneralConverter)
{
    const PlanCase cases[] = {
        {"decoder output, SD default", GST_VIDEO_FORMAT_I420, nullptr, false, {BgrxPath::I420, YuvMatrix::Bt601}},
        {"HD in video range", GST_VIDEO_FORMAT_I420, "bt709", false, {BgrxPath::I420, YuvMatrix::Bt709}},
        {"2020 in video range", GST_VIDEO_FORMAT_NV12, "bt2020", false, {}},
        {"JPEG range", GST_VIDEO_FORMAT_I420, "1:4:0:0", false, {BgrxPath::I420, YuvMatrix::Bt601Full}},
        {"709 full range", GST_VIDEO_FORMAT_YV12, "1:3:5:1", false, {BgrxPath::YV12, YuvMatrix::Bt709Full}},
        {"2020 full range", GST_VIDEO_FORMAT_NV12, "1:6:0:0", false, {BgrxPath::NV12, YuvMatrix::Bt2020Full}},
        {"camera 4:2:2", GST_VIDEO_FORMAT_YUY2, "bt601", false, {BgrxPath::YUY2, YuvMatrix::Bt601}},
        {"network raw 4:2:2", GST_VIDEO_FORMAT_UYVY, "bt601", false, {BgrxPath::UYVY, YuvMatrix::Bt601}},
        {"packed 4:2:2 knows BT.601 only", GST_VIDEO_FORMAT_UYVY, "bt709", false, {}},
        {"packed 4:2:2 knows video range only", GST_VIDEO_FORMAT_YUY2, "1:4:0:0", false, {}},
        {"unknown range", GST_VIDEO_FORMAT_I420, "0:4:0:0", false, {}},
        {"unknown matrix", GST_VIDEO_FORMAT_I420, "2:0:0:0", false, {}},
        {"interlaced", GST_VIDEO_FORMAT_I420, nullptr, true, {}},
        {"grey", GST_VIDEO_FORMAT_GRAY8, nullptr, false, {}},
        {"already BGRx", GST_VIDEO_FORMAT_BGRx, nullptr, false, {}},
    };
    for (const PlanCase& c : cases) {
        GstVideoInfo info = InfoOf(c.format, 640, 480, c.colorimetry);
        if (c.interlaced)
            GST_VIDEO_INFO_INTERLACE_MODE(&info) = GST_VIDEO_INTERLACE_MODE_INTERLEAVED;
        EXPECT_EQ(PlanBgrxConversion(info), c.expected) << c.what;
    }
    // A decoder's 720p frames without colorimetry are BT.709 by GStreamer's default.
    const GstVideoInfo hd = InfoOf(GST_VIDEO_FORMAT_NV12, 1280, 720);
    EXPECT_EQ(PlanBgrxConversion(hd), (BgrxConversion{BgrxPath::NV12, YuvMatrix::Bt709}));
}

// A frame of one format filled with noise: every byte counts, so a wrong plane, stride or offset
// shows at once.
struct NoiseFrame {
    GstVideoInfo info;
    GstBuffer* buffer;
    GstVideoFrame frame;

    NoiseFrame(const GstVideoInfo& of, GstMapFlags flags, unsigned seed) : info(of)
    {
        buffer = gst_buffer_new_allocate(nullptr, info.size, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        std::mt19937 random(seed);
        std::generate(map.data, map.data + map.size, [&] { return static_cast<std::uint8_t>(random()); });
        gst_buffer_unmap(buffer, &map);
        gst_video_frame_map(&frame, &info, buffer, flags);
    }
    ~NoiseFrame()
    {
        gst_video_frame_unmap(&frame);
        gst_buffer_unref(buffer);
    }
    NoiseFrame(const NoiseFrame&) = delete;
    NoiseFrame& operator=(const NoiseFrame&) = delete;
};

// libyuv computes with coefficients of a few bits: over every corner of the colour space (noise
// reaches them all) it stays within this many levels of GStreamer's converter. A wrong matrix or
// range is 15 levels off or more, a wrong plane or stride anything.
constexpr int kRoundingLevels = 6;

// The largest difference of the B, G and R bytes of two BGRx frames of one size.
int LargestColourDifference(const GstVideoFrame& a, const GstVideoFrame& b)
{
    int largest = 0;
    for (int y = 0; y < GST_VIDEO_FRAME_HEIGHT(&a); ++y) {
        const auto* rowA = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&a, 0)) +
                           y * GST_VIDEO_FRAME_PLANE_STRIDE(&a, 0);
        const auto* rowB = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&b, 0)) +
                           y * GST_VIDEO_FRAME_PLANE_STRIDE(&b, 0);
        for (int x = 0; x < GST_VIDEO_FRAME_WIDTH(&a) * 4; ++x)
            if (x % 4 != 3)
                largest = std::max(largest, std::abs(rowA[x] - rowB[x]));
    }
    return largest;
}

// What GStreamer's own converter makes of in, each chroma sample spread over the pixels it
// covers (as libyuv does) so that only the arithmetic may differ.
void ConvertAsGStreamerDoes(const GstVideoFrame& in, GstVideoFrame& out)
{
    GstStructure* config = gst_structure_new("config", GST_VIDEO_CONVERTER_OPT_CHROMA_MODE,
                                             GST_TYPE_VIDEO_CHROMA_MODE, GST_VIDEO_CHROMA_MODE_NONE, nullptr);
    GstVideoInfo inInfo = in.info;
    GstVideoInfo outInfo = out.info;
    GstVideoConverter* converter = gst_video_converter_new(&inInfo, &outInfo, config);
    ASSERT_NE(converter, nullptr);
    gst_video_converter_frame(converter, &in, &out);
    gst_video_converter_free(converter);
}

TEST(BgrxConversion, FastPathGivesWhatTheGeneralConverterGives)
{
    const GstVideoFormat formats[] = {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12, GST_VIDEO_FORMAT_NV12,
                                      GST_VIDEO_FORMAT_YUY2, GST_VIDEO_FORMAT_UYVY};
    struct Size {
        int width, height;
    };
    // The camera's sizes, a size whose rows are padded, odd sizes with a half chroma sample, HD, and
    // rows of 32 + 16 + 2 pixels (every width of step the HD rows take).
    const Size sizes[] = {{640, 480}, {322, 242}, {321, 241}, {1, 1}, {1280, 720}, {50, 6}};
    const char* colorimetries[] = {"bt601", "1:4:0:0", "bt709", "1:3:5:1", "bt2020", "1:6:0:0"};
    for (GstVideoFormat format : formats)
        for (const Size size : sizes)
            for (const char* colorimetry : colorimetries) {
                const GstVideoInfo inInfo = InfoOf(format, size.width, size.height, colorimetry);
                const BgrxConversion plan = PlanBgrxConversion(inInfo);
                if (!plan.IsFast())
                    continue;
                const GstVideoInfo outInfo = InfoOf(GST_VIDEO_FORMAT_BGRx, size.width, size.height);
                NoiseFrame in(inInfo, GST_MAP_READ, 7);
                NoiseFrame fast(outInfo, GST_MAP_WRITE, 1);
                NoiseFrame reference(outInfo, GST_MAP_WRITE, 2);
                const std::string what = std::string(gst_video_format_to_string(format)) + " " +
                                         std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                                         colorimetry;
                ASSERT_TRUE(ConvertToBgrx(plan, in.frame, fast.frame)) << what;
                ConvertAsGStreamerDoes(in.frame, reference.frame);
                EXPECT_LE(LargestColourDifference(fast.frame, reference.frame), kRoundingLevels) << what;
            }
}

TEST(BgrxConversion, RefusesFramesThatDoNotMatchThePlan)
{
    const GstVideoInfo i420 = InfoOf(GST_VIDEO_FORMAT_I420, 64, 48);
    NoiseFrame in(i420, GST_MAP_READ, 3);
    NoiseFrame bgrx(InfoOf(GST_VIDEO_FORMAT_BGRx, 64, 48), GST_MAP_WRITE, 4);
    NoiseFrame larger(InfoOf(GST_VIDEO_FORMAT_BGRx, 64, 50), GST_MAP_WRITE, 5);
    NoiseFrame rgb(InfoOf(GST_VIDEO_FORMAT_RGBx, 64, 48), GST_MAP_WRITE, 6);
    EXPECT_FALSE(ConvertToBgrx({}, in.frame, bgrx.frame)) << "the general plan";
    EXPECT_FALSE(ConvertToBgrx({BgrxPath::NV12, YuvMatrix::Bt601}, in.frame, bgrx.frame)) << "another format";
    EXPECT_FALSE(ConvertToBgrx({BgrxPath::I420, YuvMatrix::Bt601Full}, in.frame, bgrx.frame)) << "another matrix";
    EXPECT_FALSE(ConvertToBgrx(PlanBgrxConversion(i420), in.frame, larger.frame)) << "another size";
    EXPECT_FALSE(ConvertToBgrx(PlanBgrxConversion(i420), in.frame, rgb.frame)) << "another output format";
}

}  // namespace
