// The video sink element: registered by the program, converting what arrives into BGRx itself,
// frames shown on the surface it opens on the window handed over (set_window_handle) straight
// from the streaming thread, the view's repaint only when the surface cannot show them, an expose
// showing the newest frame again, and the window let go when the graph is torn down.

#include "CVideoRenderer.h"
#include "IVideoSurface.h"
#include "ThermalView.h"
#include "VideoSinkElement.h"

#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class FakeSurface : public IVideoSurface {
public:
    void SetSize(QSize size) override { sizeSet.store(size.width()); }
    bool Present(const PaintFunction& paint) override
    {
        if (!accepting.load())
            return false;
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            paint(painter, picture.rect());
        }
        lastCentre.store(picture.pixel(80, 60));
        presented.fetch_add(1);
        return true;
    }
    bool Usable() const override { return accepting.load(); }
    std::uint64_t PicturesPresented() const override { return presented.load(); }

    std::atomic<bool> accepting{true};
    std::atomic<QRgb> lastCentre{0};
    std::atomic<std::uint64_t> presented{0};
    std::atomic<int> sizeSet{0};
};

// Solid red after a trip through YUV: a level or two off.
bool IsRed(QColor colour)
{
    return colour.red() >= 250 && colour.green() <= 5 && colour.blue() <= 5;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// videotestsrc (solid red, live) in the given caps -> the sink, running while it lives.
class RedFrames {
public:
    RedFrames(GstElement* sink, const std::string& caps = "video/x-raw,format=I420,width=160,height=120")
        : pipeline(gst_pipeline_new(nullptr))
    {
        GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
        GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
        g_object_set(source, "is-live", TRUE, "pattern", 4 /* red */, nullptr);
        GstCaps* wanted = gst_caps_from_string(caps.c_str());
        g_object_set(filter, "caps", wanted, nullptr);
        gst_caps_unref(wanted);
        gst_bin_add_many(GST_BIN(pipeline), source, filter, GST_ELEMENT(gst_object_ref(sink)), nullptr);
        gst_element_link_many(source, filter, sink, nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    ~RedFrames()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    void Pause() { gst_element_set_state(pipeline, GST_STATE_PAUSED); }

private:
    GstElement* pipeline;
};

// GStreamer is set up before the sink is made.
struct GstStarted {
    GstStarted() { gst_init(nullptr, nullptr); }
};

class VideoSinkOnWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sink);
        renderer = CVideoRenderer::Of(sink.get());
        ASSERT_NE(renderer, nullptr);
        renderer->SetSurfaceOpener([this](guintptr window, QSize size) -> std::shared_ptr<IVideoSurface> {
            openedOn.store(window);
            openedWidth.store(size.width());
            return surface;
        });
        renderer->SetRepaintHandler([this] { repaints.fetch_add(1); });
    }
    void HandOverWindow() { gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), 42); }

    GstStarted gst;
    GstElementRef sink = CVideoRenderer::Make("Video Renderer");
    CVideoRenderer* renderer = nullptr;
    std::shared_ptr<FakeSurface> surface = std::make_shared<FakeSurface>();
    std::atomic<guintptr> openedOn{0};
    std::atomic<int> openedWidth{0};
    std::atomic<int> repaints{0};
};

TEST_F(VideoSinkOnWindow, IsAVideoOverlayRegisteredByTheProgram)
{
    EXPECT_TRUE(GST_IS_VIDEO_OVERLAY(sink.get()));
    EXPECT_STREQ(GST_OBJECT_NAME(sink.get()), "Video Renderer");
    GstElementRef byFactory = MakeElement(kVideoSinkFactory);
    ASSERT_TRUE(byFactory) << "the factory is known without a plugin file";
    EXPECT_NE(CVideoRenderer::Of(byFactory.get()), nullptr);
    GstElementRef other = MakeElement("fakesink");
    EXPECT_EQ(CVideoRenderer::Of(other.get()), nullptr);
}

TEST_F(VideoSinkOnWindow, FramesGoToTheSurfaceWithoutRepaintsOfTheView)
{
    HandOverWindow();
    gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(sink.get()), 0, 0, 160, 120);
    RedFrames frames(sink.get());
    ASSERT_TRUE(WaitFor([&] { return surface->presented.load() >= 1; }));
    const int repaintsAtStart = repaints.load();
    ASSERT_TRUE(WaitFor([&] { return surface->presented.load() >= 6; }));
    EXPECT_EQ(openedOn.load(), 42u) << "the surface is opened on the window handed over";
    EXPECT_EQ(openedWidth.load(), 160) << "of the render rectangle's size";
    gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(sink.get()), 0, 0, 320, 240);
    EXPECT_EQ(surface->sizeSet.load(), 320) << "a new size reaches the open surface";
    EXPECT_EQ(repaints.load(), repaintsAtStart) << "frames went through the view";
    EXPECT_TRUE(renderer->ShowsOnWindow());
    EXPECT_TRUE(IsRed(surface->lastCentre.load())) << "the frame was not drawn over the surface";
}

TEST_F(VideoSinkOnWindow, WithoutWindowOrWhenTheSurfaceRefusesTheViewPaints)
{
    for (const bool window : {false, true}) {
        surface->accepting.store(false);
        if (window)
            HandOverWindow();
        repaints.store(0);
        RedFrames frames(sink.get());
        ASSERT_TRUE(WaitFor([&] { return repaints.load() >= 5; })) << window;
        EXPECT_EQ(surface->presented.load(), 0u);
        EXPECT_FALSE(renderer->ShowsOnWindow());
        QImage painted(80, 60, QImage::Format_RGB32);
        QPainter painter(&painted);
        EXPECT_EQ(renderer->Paint(painter, painted.rect()), kVideoOk);
        EXPECT_TRUE(IsRed(painted.pixel(40, 30))) << "the Qt painting shows the newest frame";
    }
}

TEST_F(VideoSinkOnWindow, AnExposeShowsTheNewestFrameAgain)
{
    HandOverWindow();
    RedFrames frames(sink.get());
    ASSERT_TRUE(WaitFor([&] { return surface->presented.load() >= 1; }));
    frames.Pause();
    std::this_thread::sleep_for(100ms);
    const auto before = surface->presented.load();
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink.get()));
    EXPECT_EQ(surface->presented.load(), before + 1);
    EXPECT_TRUE(IsRed(surface->lastCentre.load()));
}

TEST_F(VideoSinkOnWindow, ATornDownGraphLetsGoOfTheWindowAndTheFrame)
{
    HandOverWindow();
    {
        RedFrames frames(sink.get());
        ASSERT_TRUE(WaitFor([&] { return surface->presented.load() >= 1; }));
    }
    EXPECT_EQ(surface.use_count(), 1) << "the sink still holds the surface";
    EXPECT_FALSE(renderer->ShowsOnWindow());
    EXPECT_GE(repaints.load(), 1) << "the view is told to paint itself again";
    EXPECT_TRUE(renderer->CurrentImage().isNull());
    QImage painted(8, 8, QImage::Format_RGB32);
    QPainter painter(&painted);
    EXPECT_EQ(renderer->Paint(painter, painted.rect()), kVideoFail) << "the view shows its background";
    EXPECT_GE(renderer->PicturesPresented(), 1u) << "the count survives the surface";
}

// What the sink makes of each input format: its own conversion, no videoconvert in front.
TEST(VideoSinkConversion, ConvertsEveryInputToTheFrameShown)
{
    gst_init(nullptr, nullptr);
    struct Case {
        const char* caps;
        QColor expected;
    };
    const Case cases[] = {
        {"video/x-raw,format=I420,width=64,height=48", Qt::red},
        {"video/x-raw,format=NV12,width=1280,height=720", Qt::red},  // HD: BT.709 rows
        {"video/x-raw,format=YUY2,width=64,height=48", Qt::red},
        {"video/x-raw,format=BGRx,width=64,height=48", Qt::red},  // shown as it comes
        {"video/x-raw,format=RGB,width=33,height=17", Qt::red},   // GStreamer's converter
    };
    for (const Case& c : cases) {
        GstElementRef sink = CVideoRenderer::Make();
        CVideoRenderer* renderer = CVideoRenderer::Of(sink.get());
        RedFrames frames(sink.get(), c.caps);
        ASSERT_TRUE(WaitFor([&] { return renderer->FramesArrived() >= 1; })) << c.caps;
        const QImage shown = renderer->CurrentImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_LE(std::abs(centre.red() - c.expected.red()) + std::abs(centre.green() - c.expected.green()) +
                      std::abs(centre.blue() - c.expected.blue()),
                  6)
            << c.caps << ": " << centre.name().toStdString();
    }
}

TEST(VideoSinkConversion, MapsSixteenBitGreyThroughTheThermalView)
{
    gst_init(nullptr, nullptr);
    auto thermal = std::make_shared<ThermalView>();
    thermal->SetPalette(ThermalPalette::BlackHot);
    GstElementRef sink = CVideoRenderer::Make("Video Renderer", thermal);
    CVideoRenderer* renderer = CVideoRenderer::Of(sink.get());
    RedFrames frames(sink.get(), "video/x-raw,format=GRAY16_LE,width=64,height=48");
    ASSERT_TRUE(WaitFor([&] { return renderer->FramesArrived() >= 1; }));
    // A flat frame sits at the cold end of its one-count range: white in black hot.
    EXPECT_EQ(renderer->CurrentImage().pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(thermal->FrameSize(), std::make_pair(64, 48));
    EXPECT_GE(thermal->FramesReceived(), renderer->FramesArrived() - 1);
    // The counts of a flat frame: all one, above zero, and none beyond the frame.
    const RawFrame raw = thermal->NewestFrame();
    ASSERT_EQ(raw.width, 64);
    ASSERT_EQ(raw.height, 48);
    EXPECT_TRUE(std::all_of(raw.counts.begin(), raw.counts.end(), [&](std::uint16_t c) { return c == raw.counts[0]; }));
    EXPECT_GT(raw.counts[0], 0);
    EXPECT_EQ(thermal->CountAt(63, 47), raw.counts[0]);
    EXPECT_FALSE(thermal->CountAt(64, 0));
    EXPECT_TRUE(renderer->CurrentFrame().counts) << "a picture of IR raw comes with its counts";
}

// BGRx is shown as it comes, also where a thermal view waits for 16-bit grey: the view counts the
// frames and keeps no counts, and the picture has none.
TEST(VideoSinkConversion, ShowsBgrxAsItComesBesideAThermalView)
{
    gst_init(nullptr, nullptr);
    auto thermal = std::make_shared<ThermalView>();
    GstElementRef sink = CVideoRenderer::Make("Video Renderer", thermal);
    CVideoRenderer* renderer = CVideoRenderer::Of(sink.get());
    RedFrames frames(sink.get(), "video/x-raw,format=BGRx,width=64,height=48");
    ASSERT_TRUE(WaitFor([&] { return renderer->FramesArrived() >= 1; }));
    EXPECT_GE(thermal->FramesReceived(), 1u);
    EXPECT_TRUE(thermal->NewestFrame().IsEmpty());
    const CVideoRenderer::ShownFrame shown = renderer->CurrentFrame();
    EXPECT_EQ(shown.picture.size(), QSize(64, 48));
    EXPECT_FALSE(shown.counts);
}

// The first pixel videoconvert makes of one frame of a solid colour in the given caps: what
// GStreamer's own converter shows.
QColor AsVideoconvertShows(const std::string& caps, const char* colour)
{
    const std::string description = std::string("videotestsrc num-buffers=1 pattern=solid-color foreground-color=") +
                                    colour + " ! " + caps +
                                    " ! videoconvert ! video/x-raw,format=BGRx ! appsink name=out sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline)
        return {};
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QColor shown;
    GstSample* sample = nullptr;
    g_signal_emit_by_name(out, "try-pull-sample", static_cast<GstClockTime>(5 * GST_SECOND), &sample);
    if (sample) {
        std::uint8_t pixel[4] = {};
        gst_buffer_extract(gst_sample_get_buffer(sample), 0, pixel, sizeof pixel);
        shown = QColor(pixel[2], pixel[1], pixel[0]);
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(out);
    gst_object_unref(pipeline);
    return shown;
}

// Every kind of input, on the fast rows or GStreamer's converter, is shown in its own size and in
// the colours videoconvert would give it (within the fast rows' rounding).
TEST(VideoSinkConversion, ShowsEveryInputInItsSizeAsVideoconvertWould)
{
    gst_init(nullptr, nullptr);
    constexpr const char* kColour = "0xff3080c0";
    constexpr int kRoundingLevels = 6;
    struct Input {
        const char* format;
        int width, height;
    };
    const Input inputs[] = {
        {"I420", 640, 480},                      // fast rows
        {"UYVY", 320, 240},                      // fast rows, packed
        {"I420,colorimetry=0:4:0:0", 320, 240},  // GStreamer's converter: unknown range
        {"GRAY8", 320, 240},                     // GStreamer's converter: grey
        {"RGB", 33, 17},                         // GStreamer's converter: odd rows
    };
    for (const Input& in : inputs) {
        const std::string caps = std::string("video/x-raw,format=") + in.format + ",width=" +
                                 std::to_string(in.width) + ",height=" + std::to_string(in.height);
        GstElementRef sink = CVideoRenderer::Make();
        CVideoRenderer* renderer = CVideoRenderer::Of(sink.get());
        GstElement* pipeline = gst_parse_launch(
            (std::string("videotestsrc is-live=true pattern=solid-color foreground-color=") + kColour + " ! " + caps +
             " ! identity name=feed")
                .c_str(),
            nullptr);
        ASSERT_NE(pipeline, nullptr) << caps;
        GstElement* feed = gst_bin_get_by_name(GST_BIN(pipeline), "feed");
        gst_bin_add(GST_BIN(pipeline), GST_ELEMENT(gst_object_ref(sink.get())));
        ASSERT_TRUE(gst_element_link(feed, sink.get())) << caps;
        gst_object_unref(feed);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        const bool arrived = WaitFor([&] { return renderer->FramesArrived() >= 1; });
        const QImage shown = renderer->CurrentImage();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        ASSERT_TRUE(arrived) << caps;
        EXPECT_EQ(shown.size(), QSize(in.width, in.height)) << caps;
        const QColor expected = AsVideoconvertShows(caps, kColour);
        ASSERT_TRUE(expected.isValid()) << caps;
        const QColor found = shown.pixelColor(0, 0);
        EXPECT_LE(std::max({std::abs(found.red() - expected.red()), std::abs(found.green() - expected.green()),
                            std::abs(found.blue() - expected.blue())}),
                  kRoundingLevels)
            << caps << ": " << found.name().toStdString() << " against " << expected.name().toStdString();
    }
}

// Painted into a view of other proportions, the picture keeps its own: black bars beside it, and
// the overlay on the picture, not on the view.
TEST_F(VideoSinkOnWindow, PaintsInProportionWithTheOverlayOnThePicture)
{
    RedFrames frames(sink.get());  // 160 x 120
    ASSERT_TRUE(WaitFor([&] { return renderer->FramesArrived() >= 1; }));
    QImage blue(8, 8, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    renderer->SetAlphaBitmap(blue, RelativeRect{0.0f, 0.0f, 0.5f, 0.5f}, 1.0f);
    QImage painted(320, 120, QImage::Format_RGB32);  // the picture: 160 x 120 at x 80
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        ASSERT_EQ(renderer->Paint(painter, painted.rect()), kVideoOk);
    }
    struct Probe {
        int x, y;
        QColor colour;
    };
    const Probe probes[] = {
        {0, 60, Qt::black},   {79, 60, Qt::black},    // bar on the left
        {240, 60, Qt::black}, {319, 10, Qt::black},   // bar on the right
        {82, 2, Qt::blue},    {157, 57, Qt::blue},    // the overlay: the picture's top-left quarter
        {60, 30, Qt::black},                          // not the view's
        {162, 62, Qt::red},   {237, 117, Qt::red},    // the rest of the picture
    };
    for (const Probe& p : probes) {
        const QColor found = painted.pixelColor(p.x, p.y);
        EXPECT_LE(std::abs(found.red() - p.colour.red()) + std::abs(found.green() - p.colour.green()) +
                      std::abs(found.blue() - p.colour.blue()),
                  8)
            << p.x << "," << p.y << ": " << found.name().toStdString();
    }
}

// Whether picture could have been made from counts: the palette (white hot) and the gain keep the
// order of counts, so a higher count is never shown darker than a lower one.
bool PictureKeepsTheOrderOf(const QImage& picture, const RawFrame& counts)
{
    std::vector<std::pair<std::uint16_t, int>> pixels;
    for (int y = 0; y < counts.height; ++y) {
        for (int x = 0; x < counts.width; ++x)
            pixels.emplace_back(counts.At(x, y), qGray(picture.pixel(x, y)));
    }
    std::sort(pixels.begin(), pixels.end());
    int brightestBelow = -1;  // of the pixels with lower counts
    int brightestHere = -1;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i > 0 && pixels[i].first != pixels[i - 1].first)
            brightestBelow = std::max(brightestBelow, brightestHere);
        if (pixels[i].second + 2 < brightestBelow)
            return false;
        brightestHere = std::max(i > 0 && pixels[i].first == pixels[i - 1].first ? brightestHere : -1, pixels[i].second);
    }
    return true;
}

// A snapshot of IR raw takes the picture and its counts together: while frames of a moving scene
// stream in as fast as they can, the picture always shows the counts handed out with it.
TEST(VideoSinkConversion, APicturesCountsAreThoseOfThatVeryFrame)
{
    gst_init(nullptr, nullptr);
    auto thermal = std::make_shared<ThermalView>();  // white hot, no marks
    GstElementRef sink = CVideoRenderer::Make("Video Renderer", thermal);
    CVideoRenderer* renderer = CVideoRenderer::Of(sink.get());
    renderer->SetSync(false);
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc pattern=smpte horizontal-speed=7 ! "
        "video/x-raw,format=GRAY16_LE,width=64,height=48,framerate=10/1 ! identity name=feed",
        nullptr);
    ASSERT_NE(pipeline, nullptr);
    GstElement* feed = gst_bin_get_by_name(GST_BIN(pipeline), "feed");
    gst_bin_add(GST_BIN(pipeline), GST_ELEMENT(gst_object_ref(sink.get())));
    ASSERT_TRUE(gst_element_link(feed, sink.get()));
    gst_object_unref(feed);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    ASSERT_TRUE(WaitFor([&] { return renderer->FramesArrived() >= 5; }));
    // Each snapshot is checked only after more frames have come: what was handed out stays that
    // frame's, however long writing its files takes.
    int mismatched = 0;
    int taken = 0;
    for (; taken < 20; ++taken) {
        const CVideoRenderer::ShownFrame shown = renderer->CurrentFrame();
        const std::uint64_t arrived = renderer->FramesArrived();
        ASSERT_TRUE(WaitFor([&] { return renderer->FramesArrived() >= arrived + 3; }));
        ASSERT_FALSE(shown.picture.isNull());
        ASSERT_TRUE(shown.counts);
        ASSERT_EQ(shown.picture.size(), QSize(shown.counts->width, shown.counts->height));
        if (!PictureKeepsTheOrderOf(shown.picture, *shown.counts))
            ++mismatched;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    EXPECT_GT(renderer->FramesArrived(), 50u) << "the scene must move while snapshots are taken";
    EXPECT_EQ(mismatched, 0) << "of " << taken << " snapshots";
}

}  // namespace
