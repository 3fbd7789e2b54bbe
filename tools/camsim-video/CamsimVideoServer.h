#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The video part of the camera simulator: an RTSP service on rtsp://<address>:<port>/ with three
// video media of the same synthetic thermal scene (see ThermalScene.h), described with the
// stream attributes the player's network source reads:
//   0: H.264 640x480, 30 Hz (7.5-30)   1: MPEG-4 Part 2 640x480, 30 Hz   2: raw 4:2:2 320x240, 30 Hz
//   3: raw 16-bit grey ("IR raw") 320x240, 30 Hz, in a GStreamer payload
// The scene is made at 640x480; the raw media shows it scaled by half. Each medium is also
// served alone, on rtsp://<address>:<port>/h264, /mpeg4, /raw422 and /ir16 (for plain RTSP clients that
// set up every medium they are offered). An HD medium, H.264 1280x720 (BT.709), is served on
// /h264hd and at "/" only when rootMedia names it ("h264hd").
// Unicast (UDP or TCP) and multicast (from multicastFirst..multicastLast).
struct VideoServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 554;  // 0: any free port (see CamsimVideoServer::Port)
    std::string multicastFirst = "224.3.0.1";
    std::string multicastLast = "224.3.0.10";
    std::uint16_t multicastPortFirst = 5000;
    std::uint16_t multicastPortLast = 5099;
    int multicastTtl = 1;
    // The media the root path "/" serves, by the names of their own paths ("h264", "mpeg4",
    // "raw422", "ir16", "h264hd"); empty: the camera's four (all but "h264hd").
    std::vector<std::string> rootMedia;
    // Describe each medium's size and rates in the session description, as the maker's cameras
    // do; false: only what any RTSP camera says (no size).
    bool describeStreams = true;
    // Told on a thread of the RTSP service when a client asks a stream to play (RTSP PLAY): the
    // client's address and the URL it plays; never once the server is destroyed. None: nobody
    // is told.
    std::function<void(const std::string& client, const std::string& url)> onPlay;
    // What the IR raw stream's counts are, asked for every frame: 0 the plain signal (the
    // scene's luminance times 257), 1 kelvin in steps of 0.1 K, 2 in steps of 0.01 K (see
    // thermal_scene::LumaKelvin). None: always the plain signal.
    std::function<int()> temperatureScale;
    // The scene's warm blob stays in one place (see thermal_scene::StillBlobCentre).
    bool stillScene = false;
    // Which of the scene's variants this camera shows (0: the camera's own; see
    // thermal_scene::Render).
    int sceneVariant = 0;
};

// The multicast group of a simulated camera listening on address A.B.C.D: 224.3.C.D, one group
// per camera, so that cameras side by side in one network (simulators on 127.0.0.5..13 in one
// namespace) never send to the same group and port. Not a dotted IPv4 address: 224.3.0.1.
std::string MulticastGroupFor(const std::string& address);

// Threading: the RTSP service runs its own GLib main loop on a thread started by Start; the
// scene is made on the media pipeline's streaming thread. Destruction stops the service and
// joins the thread; media the RTSP server has not ended yet make no more frames and never reach
// this object or the options' functions again (see ServiceState).
class CamsimVideoServer {
public:
    // None (and error filled) when the service cannot listen.
    static std::unique_ptr<CamsimVideoServer> Start(const VideoServerOptions& options, std::string* error = nullptr);
    ~CamsimVideoServer();
    CamsimVideoServer(const CamsimVideoServer&) = delete;
    CamsimVideoServer& operator=(const CamsimVideoServer&) = delete;

    std::uint16_t Port() const;
    // Frames made so far (all media share one scene).
    std::uint64_t FramesMade() const;
    // Stalled: the sessions stay open but no frame is sent, as a camera whose sensor hangs.
    void SetStalled(bool stalled);

    struct Impl;

private:
    explicit CamsimVideoServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
