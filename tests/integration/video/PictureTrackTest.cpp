// The coloured picture track of IR raw recordings, against the simulator's IR raw stream on
// loopback: the tracks a file holds with the track on and off, the picture an ordinary player
// shows (playbin: the coloured track, not a grey one), the counts the replay reads from the same
// file, the two video tracks in step however the recording ends (the camera gone silent among
// them), and a recording made without the track when no VP8 encoder is there.

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "MatroskaFacts.h"
#include "OffscreenApplication.h"
#include "QtWaitFor.h"
#include "RecordingFrameServices.h"
#include "RecordingReader.h"
#include "TestPatternCamera.h"

#include <QTest>

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace {

using namespace std::chrono_literals;
constexpr std::int32_t kIrRaw = 3;

// The tracks of a file in the order the demuxer gives them, with the blocks each holds.
struct Track {
    std::string kind;  // "video/x-ffv", "video/x-vp8", "text/x-raw"
    int blocks = 0;
};
struct Demuxed {
    std::mutex mutex;
    std::vector<Track> tracks;
};

GstFlowReturn CountBlock(GstAppSink* sink, gpointer data)
{
    auto* track = static_cast<std::pair<Demuxed*, std::size_t>*>(data);
    gst_sample_unref(gst_app_sink_pull_sample(sink));
    std::lock_guard lock(track->first->mutex);
    ++track->first->tracks[track->second].blocks;
    return GST_FLOW_OK;
}

void OnTrack(GstElement* demuxer, GstPad* pad, gpointer data)
{
    auto* demuxed = static_cast<Demuxed*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    std::size_t index = 0;
    {
        std::lock_guard lock(demuxed->mutex);
        index = demuxed->tracks.size();
        demuxed->tracks.push_back({caps ? gst_structure_get_name(gst_caps_get_structure(caps, 0)) : "", 0});
    }
    if (caps)
        gst_caps_unref(caps);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &CountBlock;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::pair<Demuxed*, std::size_t>(demuxed, index),
                               [](gpointer p) { delete static_cast<std::pair<Demuxed*, std::size_t>*>(p); });
    GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(demuxer));
    gst_bin_add(GST_BIN(pipeline), sink);
    GstPad* input = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, input);
    gst_object_unref(input);
    gst_element_sync_state_with_parent(sink);
    gst_object_unref(pipeline);
}

std::vector<Track> TracksOf(const std::string& path)
{
    Demuxed demuxed;
    const std::string line = "filesrc location=\"" + path + "\" ! matroskademux name=demux";
    GstElementRef pipeline(gst_parse_launch(line.c_str(), nullptr));
    if (!pipeline)
        return {};
    GstElementRef demuxer = Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "demux"));
    g_signal_connect(demuxer.get(), "pad-added", G_CALLBACK(&OnTrack), &demuxed);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBusRef bus = Adopt(gst_element_get_bus(pipeline.get()));
    if (GstMessage* end = gst_bus_timed_pop_filtered(bus.get(), 30 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
        gst_message_unref(end);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    std::lock_guard lock(demuxed.mutex);
    return demuxed.tracks;
}

std::vector<std::string> KindsOf(const std::vector<Track>& tracks)
{
    std::vector<std::string> kinds;
    for (const Track& track : tracks)
        kinds.push_back(track.kind);
    return kinds;
}

int BlocksOf(const std::vector<Track>& tracks, const std::string& kind)
{
    for (const Track& track : tracks)
        if (track.kind == kind)
            return track.blocks;
    return -1;
}

// The picture an ordinary player shows first: playbin with its own choice of track, as BGRx.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
Picture PlayedPicture(const std::string& path)
{
    Picture picture;
    GstElementRef playbin = MakeElement("playbin");
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(playbin.get(), "uri", uri, "video-sink", sink, nullptr);
    g_free(uri);
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    // A few frames in: the gain has settled on the scene.
    GstSample* sample = nullptr;
    for (int i = 0; i < 10; ++i) {
        if (sample)
            gst_sample_unref(sample);
        sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
        if (!sample)
            break;
    }
    if (sample) {
        GstVideoInfo info;
        GstVideoFrame frame;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            picture.width = GST_VIDEO_FRAME_WIDTH(&frame);
            picture.height = GST_VIDEO_FRAME_HEIGHT(&frame);
            for (int y = 0; y < picture.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)) +
                    y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
                picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
            }
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return picture;
}

class ColouredTrack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OffscreenApplication();
        VideoServerOptions options;
        options.address = "127.0.0.1";
        options.port = 0;
        server = CamsimVideoServer::Start(options).release();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(server, nullptr);
        folder = std::filesystem::temp_directory_path() / ("vexo-picture-track-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("VEXO test camera", "usb#vid_7a3e&pid_1004#1#v0"); });
    }
    void TearDown() override
    {
        server->SetStalled(false);
        capture.TearDown();
        std::filesystem::remove_all(folder);
    }
    // Plays the camera's IR raw stream and records about `length` of it.
    std::string Record(const char* name, bool picture, std::chrono::milliseconds length)
    {
        capture.SetRtspPort(server->Port());
        EXPECT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, kIrRaw), kVideoOk);
        EXPECT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
        const std::string path = (folder / name).string();
        capture.SetPictureTrack(picture);
        EXPECT_TRUE(capture.StartNetworkRecording(path));
        EXPECT_EQ(capture.NetworkRecordingHasPictureTrack(), picture);
        EXPECT_TRUE(WaitFor([&] { return capture.NetworkRecordingHasBegun(); }));
        QTest::qWait(static_cast<int>(length.count()));
        return path;
    }

    static CamsimVideoServer* server;
    std::filesystem::path folder;
    RecordingFrameServices frame;
    BlindView view;
    CVMR_Capture capture{frame};
};
CamsimVideoServer* ColouredTrack::server = nullptr;

// On: the coloured track first, then the counts, then the facts, the two video tracks holding the
// same frames; off: today's file. Either way the replay reads the counts track, every frame.
TEST_F(ColouredTrack, TracksOfTheFileWithTheTrackOnAndOff)
{
    struct Case {
        bool picture;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {true, {"video/x-vp8", "video/x-ffv", "text/x-raw"}},
        {false, {"video/x-ffv", "text/x-raw"}},
    };
    for (const Case& c : cases) {
        const std::string path = Record(c.picture ? "on.mkv" : "off.mkv", c.picture, 2000ms);
        EXPECT_EQ(capture.StopNetworkRecording(), NetworkRecording::Ending::Complete);
        capture.TearDown();
        EXPECT_TRUE(ReadMatroskaFacts(path).Finished()) << c.picture;
        const std::vector<Track> tracks = TracksOf(path);
        EXPECT_EQ(KindsOf(tracks), c.kinds) << "picture track " << c.picture;
        const int counts = BlocksOf(tracks, "video/x-ffv");
        EXPECT_GE(counts, 25) << c.picture;
        if (c.picture)
            EXPECT_EQ(BlocksOf(tracks, "video/x-vp8"), counts) << "a coloured frame for every counts frame";

        RecordingReader::Opened opened = RecordingReader::Open(path);
        ASSERT_TRUE(opened.reader) << opened.message;
        EXPECT_EQ(opened.reader->FrameCount(), counts) << "frames of the counts track only";
        const std::optional<RecordedFrame> first = opened.reader->Frame(0);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->counts.size(), static_cast<std::size_t>(first->width) * first->height);
    }
}

// What an ordinary player shows: the coloured track (Iron here), in many colours, not grey.
TEST_F(ColouredTrack, OrdinaryPlayerShowsTheColouredPicture)
{
    capture.Thermal().SetPalette(ThermalPalette::Iron);
    const std::string path = Record("iron.mkv", true, 1500ms);
    capture.StopNetworkRecording();
    const Picture picture = PlayedPicture(path);
    ASSERT_GT(picture.width, 0) << "playbin showed no picture";
    std::set<std::uint32_t> colours;
    std::size_t coloured = 0;
    for (std::uint32_t pixel : picture.pixels) {
        const int b = pixel & 0xFF;
        const int g = (pixel >> 8) & 0xFF;
        const int r = (pixel >> 16) & 0xFF;
        colours.insert(pixel & 0xF0F0F0);
        if (std::max({r, g, b}) - std::min({r, g, b}) > 60)
            ++coloured;
    }
    EXPECT_GT(colours.size(), 20u) << "a flat picture";
    EXPECT_GT(coloured, picture.pixels.size() / 100) << "a grey picture: the counts track was shown";
}

// However the recording ends, the camera silent for a while before, both video tracks are
// finished with the same frames and the file plays to its end.
TEST_F(ColouredTrack, EveryEndingLeavesBothTracksComplete)
{
    struct Case {
        const char* name;
        bool silentFirst;
        std::function<void(CVMR_Capture&)> end;
    };
    const Case cases[] = {
        {"stop, camera silent", true, [](CVMR_Capture& c) { c.StopNetworkRecording(); }},
        {"tear down, camera silent", true, [](CVMR_Capture& c) { c.TearDown(); }},
        {"stop the graph", false, [](CVMR_Capture& c) { c.StopGraph(); }},
    };
    for (const Case& c : cases) {
        const std::string path = Record("ending.mkv", true, 1000ms);
        if (c.silentFirst) {
            server->SetStalled(true);
            QTest::qWait(500);
        }
        c.end(capture);
        EXPECT_EQ(capture.LastRecordingEnding(), NetworkRecording::Ending::Complete) << c.name;
        capture.TearDown();
        server->SetStalled(false);
        EXPECT_TRUE(ReadMatroskaFacts(path).Finished()) << c.name;
        const std::vector<Track> tracks = TracksOf(path);
        const int counts = BlocksOf(tracks, "video/x-ffv");
        EXPECT_GE(counts, 20) << c.name;
        EXPECT_EQ(BlocksOf(tracks, "video/x-vp8"), counts) << c.name;
        std::filesystem::remove(path);
    }
}

// No VP8 encoder: the counts are recorded all the same, without the picture track.
TEST_F(ColouredTrack, WithoutAnEncoderTheCountsAreRecordedAlone)
{
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* encoder = gst_registry_lookup_feature(registry, "vp8enc");
    ASSERT_NE(encoder, nullptr);
    gst_registry_remove_feature(registry, encoder);
    capture.SetRtspPort(server->Port());
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, kIrRaw), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
    const std::string path = (folder / "alone.mkv").string();
    const bool started = capture.StartNetworkRecording(path);
    const bool withPicture = capture.NetworkRecordingHasPictureTrack();
    gst_registry_add_feature(registry, encoder);  // takes the reference the look-up gave
    ASSERT_TRUE(started);
    EXPECT_FALSE(withPicture);
    ASSERT_TRUE(WaitFor([&] { return capture.NetworkRecordingHasBegun(); }));
    QTest::qWait(1000);
    EXPECT_EQ(capture.StopNetworkRecording(), NetworkRecording::Ending::Complete);
    const std::vector<Track> tracks = TracksOf(path);
    EXPECT_EQ(KindsOf(tracks), (std::vector<std::string>{"video/x-ffv", "text/x-raw"}));
    EXPECT_GE(BlocksOf(tracks, "video/x-ffv"), 20);
}

}  // namespace
