// The network graph's choice of video decoder with hardware decoders GStreamer offers. This
// machine has none, so the test registers two of its own for H.264 (klass ".../Hardware"): one
// whose device never opens (it fails NULL -> READY) at the highest rank, and one that works (the
// libav decoder inside a bin) at the lowest. The graph must skip the first, play through the
// second, say so in the video log, and keep to the software decoder when hardware decoding is
// switched off or for a coding no hardware decoder takes.

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "CapturedLog.h"
#include "CountingView.h"
#include "OffscreenApplication.h"
#include "RecordingFrameServices.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// A "hardware" H.264 decoder: the libav decoder in a bin that calls itself hardware.
struct WorkingHardwareDecoder {
    // The parent instance struct has to come first: GObject casts a pointer to this struct
    // straight to GstBin and GstElement.
    GstBin parent;
};
struct WorkingHardwareDecoderClass {
    GstBinClass parentClass;
};
// One whose device is missing: it never reaches READY.
struct MissingHardwareDecoder {
    GstBin parent;
};
struct MissingHardwareDecoderClass {
    GstBinClass parentClass;
};

// Pad names and directions here match the ghost pads that working_hardware_decoder_init adds. The
// H.264 caps are why these decoders are no candidates for the MPEG-4 case below.
GstStaticPadTemplate kCodedPads = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                          GST_STATIC_CAPS("video/x-h264"));
GstStaticPadTemplate kRawPads = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                        GST_STATIC_CAPS("video/x-raw"));

// Runs from both class_init functions, because GStreamer takes an element's metadata and pad
// templates from its class, and gst_element_register copies them into the factory. The word
// "Hardware" in the klass string is what marks the two factories as hardware decoders.
void DescribeHardware(GstElementClass* klass, const char* name)
{
    gst_element_class_set_static_metadata(klass, name, "Codec/Decoder/Video/Hardware", "test decoder", "vexo");
    gst_element_class_add_static_pad_template(klass, &kCodedPads);
    gst_element_class_add_static_pad_template(klass, &kRawPads);
}

// Set: the working decoder's device is gone too.
std::atomic<bool> workingDeviceGone{false};

// Declared ahead of class_init, which stores its address; the body has to follow G_DEFINE_TYPE,
// since it uses the parent_class pointer that macro defines.
GstStateChangeReturn OpenWhileThere(GstElement* element, GstStateChange transition);
G_DEFINE_TYPE(WorkingHardwareDecoder, working_hardware_decoder, GST_TYPE_BIN)
void working_hardware_decoder_class_init(WorkingHardwareDecoderClass* klass)
{
    DescribeHardware(GST_ELEMENT_CLASS(klass), "working hardware decoder");
    GST_ELEMENT_CLASS(klass)->change_state = &OpenWhileThere;
}
GstStateChangeReturn OpenWhileThere(GstElement* element, GstStateChange transition)
{
    // The flag is read at each opening, not at registration, so a test can take the device away
    // although the element type stays registered for the whole process.
    if (transition == GST_STATE_CHANGE_NULL_TO_READY && workingDeviceGone.load())
        return GST_STATE_CHANGE_FAILURE;
    // Chaining up is what makes the bin move its inner decoder through the states; without it the
    // child would stay in NULL and decode nothing.
    return GST_ELEMENT_CLASS(working_hardware_decoder_parent_class)->change_state(element, transition);
}
void working_hardware_decoder_init(WorkingHardwareDecoder* self)
{
    GstElement* inner = gst_element_factory_make("avdec_h264", nullptr);
    // The bin takes over the floating reference of the new element, so inner is not released here.
    gst_bin_add(GST_BIN(self), inner);
    for (const char* name : {"sink", "src"}) {
        // gst_element_get_static_pad returns a reference of its own, given back below once the
        // ghost pad holds the target. The ghost pads let the bin be linked like a plain decoder.
        GstPad* target = gst_element_get_static_pad(inner, name);
        gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new(name, target));
        gst_object_unref(target);
    }
}

GstStateChangeReturn RefuseToOpen(GstElement* element, GstStateChange transition);
G_DEFINE_TYPE(MissingHardwareDecoder, missing_hardware_decoder, GST_TYPE_BIN)
void missing_hardware_decoder_class_init(MissingHardwareDecoderClass* klass)
{
    DescribeHardware(GST_ELEMENT_CLASS(klass), "missing hardware decoder");
    GST_ELEMENT_CLASS(klass)->change_state = &RefuseToOpen;
}
// No inner decoder and no pads: the element fails on its way to READY, so it never gets as far as
// handling data.
void missing_hardware_decoder_init(MissingHardwareDecoder*) {}
GstStateChangeReturn RefuseToOpen(GstElement* element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_NULL_TO_READY)
        return GST_STATE_CHANGE_FAILURE;
    return GST_ELEMENT_CLASS(missing_hardware_decoder_parent_class)->change_state(element, transition);
}

// Polls by running the Qt event loop for 20 ms at a time, so work posted to this thread goes on
// while the test waits. The condition is checked once more after the limit, in case it came true
// during the last wait.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return condition();
}

// Gives the factory name, which identifies the kind of decoder, and not the name of the single
// element. A null element gives an empty string, so a graph without a decoder fails the comparison
// instead of crashing the test. The factory is borrowed and needs no unref.
std::string FactoryOf(GstElement* element)
{
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    return factory ? GST_OBJECT_NAME(factory) : "";
}

bool Logged(const CapturedLog& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// One simulator serves the whole suite, while each test gets its own capture and view. The capture
// is declared last and so destroyed first, while the frame services it refers to still exist.
class HardwareDecoder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OffscreenApplication();
        gst_init(nullptr, nullptr);
        // GST_RANK_NONE is 0 and GST_RANK_PRIMARY is 256, so the missing decoder at 257 comes
        // ahead of the working one. A null plugin registers them for this process only.
        gst_element_register(nullptr, "vexotestworkinghwdec", GST_RANK_NONE, working_hardware_decoder_get_type());
        gst_element_register(nullptr, "vexotestmissinghwdec", GST_RANK_PRIMARY + 1, missing_hardware_decoder_get_type());
        VideoServerOptions options;
        // Port 0 leaves the choice of a free port to the system; SetUp asks the running server
        // which one it got.
        options.port = 0;
        std::string error;
        server = CamsimVideoServer::Start(options, &error).release();
        ASSERT_NE(server, nullptr) << error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { capture.SetRtspPort(server->Port()); }
    void TearDown() override
    {
        // The environment variable and the flag belong to the process, so they are reset here even
        // when an assertion ended the test early; otherwise the next test would start with
        // hardware decoding off or the device gone.
        capture.TearDown();
        unsetenv("VEXO_HARDWARE_DECODING");
        workingDeviceGone.store(false);
    }

    static CamsimVideoServer* server;
    RecordingFrameServices frame;
    CountingView view;
    CVMR_Capture capture{frame};
};
CamsimVideoServer* HardwareDecoder::server = nullptr;

TEST_F(HardwareDecoder, SkipsTheOneThatDoesNotStartAndPlaysThroughTheOneThatDoes)
{
    CapturedLog log;
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, 0), kVideoOk);
    EXPECT_EQ(FactoryOf(capture.Decoder()), "vexotestworkinghwdec");
    // The factory name alone only shows the choice; ten repaints show that coded video really
    // passes through the bin.
    ASSERT_TRUE(WaitFor([&] { return view.repaints.load() >= 10; })) << "no frames through the hardware decoder";
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
    EXPECT_TRUE(Logged(log, "vexo.video: video decoder for H264: vexotestworkinghwdec (hardware)"));
}

TEST_F(HardwareDecoder, SoftwareWhenSwitchedOffOrWhenNoHardwareTakesTheCoding)
{
    const struct {
        const char* label;
        bool switchedOff;
        std::int32_t format;
        const char* decoder;
        const char* logged;
    } cases[] = {
        {"switched off", true, 0, "avdec_h264",
         "video decoder for H264: avdec_h264 (software; hardware decoding off: VEXO_HARDWARE_DECODING=0)"},
        {"MPEG-4: no hardware decoder offered", false, 1, "avdec_mpeg4",
         "video decoder for mp4v: avdec_mpeg4 (software; GStreamer offers no hardware decoder for it)"},
    };
    for (const auto& c : cases) {
        CapturedLog log;
        if (c.switchedOff)
            setenv("VEXO_HARDWARE_DECODING", "0", 1);
        else
            unsetenv("VEXO_HARDWARE_DECODING");
        // The view is shared by both cases and its counter keeps growing. Counting from here keeps
        // frames of the first case from satisfying the second.
        const int before = view.repaints.load();
        ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, c.format), kVideoOk) << c.label;
        EXPECT_EQ(FactoryOf(capture.Decoder()), c.decoder) << c.label;
        EXPECT_TRUE(WaitFor([&] { return view.repaints.load() >= before + 5; })) << c.label;
        EXPECT_TRUE(Logged(log, std::string("vexo.video: ") + c.logged)) << c.label;
        // Ends this case's graph before the next one takes its starting count and changes the
        // environment.
        capture.TearDown();
    }
}

TEST_F(HardwareDecoder, NamesTheHardwareDecodersThatDidNotStart)
{
    // Neither device opens: the software decoder plays and the log says why, highest rank first.
    workingDeviceGone.store(true);
    CapturedLog log;
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, 0), kVideoOk);
    EXPECT_EQ(FactoryOf(capture.Decoder()), "avdec_h264");
    EXPECT_TRUE(WaitFor([&] { return view.repaints.load() >= 5; }));
    // The names come in the order tried: rank 257 first, then rank 0.
    EXPECT_TRUE(Logged(log, "avdec_h264 (software; hardware decoders that did not start: vexotestmissinghwdec "
                           "vexotestworkinghwdec)"));
}

}  // namespace
