// The simulator's video service goes while clients still play and while its scene is stalled:
// the RTSP server ends the media's pipelines (and serves its clients) on threads of its own, also
// a moment later; those threads make no frame, call none of the options' functions and read
// nothing the service has freed. The address-sanitizer stage runs this test too (label parser):
// a scene source that read the freed service was caught there a few times in a hundred ends.

#include "CamsimVideoServer.h"
#include "GstRef.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    for (const auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
        if (done())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// A client that plays one medium of the camera until it goes.
class PlayingClient {
public:
    PlayingClient(std::uint16_t port, const std::string& path, const char* protocols)
    {
        const std::string line = "rtspsrc location=rtsp://127.0.0.1:" + std::to_string(port) + path +
                                 " protocols=" + protocols + " latency=0 ! fakesink";
        if (GstElement* made = gst_parse_launch(line.c_str(), nullptr)) {
            gst_object_ref_sink(made);
            pipeline.reset(made);
            gst_element_set_state(made, GST_STATE_PLAYING);
        }
    }
    ~PlayingClient()
    {
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
    bool Made() const { return pipeline != nullptr; }

private:
    GstElementRef pipeline;
};

TEST(CamsimVideoShutdown, MediaMakeNothingOnceTheServiceHasGone)
{
    const struct {
        const char* name;
        const char* path;
        const char* protocols;
        bool stalled;
    } cases[] = {
        {"IR raw over UDP", "/ir16", "udp", false},
        {"IR raw over TCP", "/ir16", "tcp", false},
        {"all media over UDP", "/", "udp", false},
        {"H.264 over UDP, scene stalled", "/h264", "udp", true},
    };
    constexpr int kRounds = 3;
    for (const auto& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round + 1));
            // The IR raw stream asks for its temperature scale once a frame: counts frames that
            // are still being made.
            auto framesScaled = std::make_shared<std::atomic<int>>(0);
            auto plays = std::make_shared<std::atomic<int>>(0);
            VideoServerOptions options;
            options.port = 0;
            options.temperatureScale = [framesScaled] {
                ++*framesScaled;
                return 0;
            };
            options.onPlay = [plays](const std::string&, const std::string&) { ++*plays; };
            std::string error;
            std::unique_ptr<CamsimVideoServer> camera = CamsimVideoServer::Start(options, &error);
            ASSERT_TRUE(camera) << error;
            PlayingClient client(camera->Port(), c.path, c.protocols);
            ASSERT_TRUE(client.Made());
            // (A description alone makes frames too: the server runs the media to learn its caps.)
            ASSERT_TRUE(WaitUntil([&] { return plays->load() == 1 && camera->FramesMade() >= 15; }, 10s))
                << "the camera sends nothing";
            if (c.stalled) {
                camera->SetStalled(true);
                std::this_thread::sleep_for(100ms);
            }

            camera.reset();
            const int scaledAtTheEnd = framesScaled->load();
            const int playsAtTheEnd = plays->load();
            // A source left running would make its next frame, and touch the freed service,
            // within a frame period or two.
            std::this_thread::sleep_for(150ms);
            EXPECT_EQ(framesScaled->load(), scaledAtTheEnd) << "frames are made after the camera went";
            EXPECT_EQ(plays->load(), playsAtTheEnd);
        }
    }
}

}  // namespace
