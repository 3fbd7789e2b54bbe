#include "CamsimVideoServer.h"

#include "RunningTime.h"
#include "StreamAttributes.h"
#include "ThermalScene.h"

#include <gst/app/gstappsrc.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace {

constexpr int kSceneRate = 30;
using thermal_scene::kSceneHeight;
using thermal_scene::kSceneWidth;

struct SimulatedStream {
    const char* mount;  // the path that serves this medium alone
    int width;
    int height;
    double lowestRate;
    double highestRate;
    const char* chain;  // from the scene to the payloader, which gets its name "payN" appended
    bool atRoot = true;  // among the media "/" serves when no list names them
};
// All show the one scene, in this order at "/" (those at the root).
constexpr SimulatedStream kStreams[] = {
    {"/h264", 640, 480, 7.5, 30,
     "videoconvert ! video/x-raw,format=I420 ! "
     "openh264enc complexity=low usage-type=camera bitrate=2000000 gop-size=30 ! h264parse ! "
     "rtph264pay pt=96 config-interval=-1"},
    {"/mpeg4", 640, 480, 7.5, 30,
     "videoconvert ! video/x-raw,format=I420 ! "
     "avenc_mpeg4 name=mpeg4enc bitrate=2000000 gop-size=30 max-bframes=0 ! rtpmp4vpay pt=97 config-interval=1"},
    {"/raw422", 320, 240, 7.5, 30,
     "videoscale ! video/x-raw,width=320,height=240 ! videoconvert ! video/x-raw,format=UYVY ! rtpvrawpay pt=98"},
    // The thermal picture itself, 16 bits a pixel: raw video in a GStreamer payload, whose
    // caps name the format.
    {"/ir16", 320, 240, 7.5, 30,
     "videoscale ! video/x-raw,width=320,height=240 ! videoconvert ! video/x-raw,format=GRAY16_LE ! "
     "identity name=thermalcounts ! rtpgstpay pt=99 config-interval=1"},
    // HD for the playback benchmark (BT.709, as decoders take HD video to be): served on its own
    // path and at "/" only when asked for, so that the camera's four formats stay as they are.
    {"/h264hd", 1280, 720, 7.5, 30,
     "videoscale ! video/x-raw,width=1280,height=720 ! videoconvert ! video/x-raw,format=I420,colorimetry=bt709 ! "
     "openh264enc complexity=low usage-type=camera bitrate=4000000 gop-size=30 ! h264parse ! "
     "rtph264pay pt=96 config-interval=-1",
     false},
};

// One scene source, split by a tee into one chain per medium, each behind its own leaky queue.
// A client sets up only the media it wants; the server leaves the payloaders of the others
// unlinked, so their chains answer "not linked". A source that hears that gives up with an
// error, which puts the whole media in error and, depending on timing, stops the stream that was
// set up as well. A queue hears it quietly and stops only its own chain; the tee goes on feeding
// the linked ones. Leaky queues keep one slow or blocked chain (while the media prerolls) from
// holding up the scene.
std::string LaunchLine(const std::vector<std::size_t>& media)
{
    std::string line =
        "( appsrc name=scene is-live=true format=time do-timestamp=true block=false max-bytes=1000000 "
        "caps=video/x-raw,format=GRAY8,width=640,height=480,framerate=30/1 ! tee name=split allow-not-linked=true ";
    for (std::size_t i = 0; i < media.size(); ++i)
        line += "split. ! queue leaky=downstream max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! " +
                std::string(kStreams[media[i]].chain) + " name=pay" + std::to_string(i) + " ";
    return line + ")";
}

// What the media and the clients share with the service. The RTSP server serves its clients and
// ends a media's pipeline on threads of its own, also after the service is destroyed: those
// threads hold this state with the service, never a pointer into it, and once the service has
// closed it they make no frame and call nothing of the program's.
class ServiceState {
public:
    using PlayListener = std::function<void(const std::string& client, const std::string& url)>;

    ServiceState(std::function<int()> temperatureScale, PlayListener onPlay)
        : temperatureScale_(std::move(temperatureScale)), onPlay_(std::move(onPlay))
    {
    }

    std::atomic<std::uint64_t> framesMade{0};
    std::atomic<bool> paused{false};

    // After this returns none of the options' functions is called any more, and none is running.
    void Close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    bool Closed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // The scale the IR raw stream is written in (0 once closed).
    int TemperatureScale() const
    {
        std::lock_guard lock(mutex_);
        return !closed_ && temperatureScale_ ? temperatureScale_() : 0;
    }
    bool TellsPlays() const { return static_cast<bool>(onPlay_); }
    void TellPlay(const std::string& client, const std::string& url) const
    {
        std::lock_guard lock(mutex_);
        if (!closed_ && onPlay_)
            onPlay_(client, url);
    }

private:
    mutable std::mutex mutex_;  // guards closed and the calls of the functions below
    bool closed_ = false;
    const std::function<int()> temperatureScale_;
    const PlayListener onPlay_;
};

// The state as user data of a signal or probe: one reference of its own, dropped with it.
gpointer HoldState(const std::shared_ptr<ServiceState>& state)
{
    return new std::shared_ptr<ServiceState>(state);
}
void DropState(gpointer data, GClosure* = nullptr)
{
    delete static_cast<std::shared_ptr<ServiceState>*>(data);
}
const ServiceState& StateOf(gpointer data)
{
    return **static_cast<const std::shared_ptr<ServiceState>*>(data);
}

// Makes the scene at its frame rate on the media's streaming thread.
struct SceneFeeder {
    std::shared_ptr<ServiceState> state;
    int width = 0;
    int height = 0;
    bool stillBlob = false;
    int variant = 0;
    std::uint64_t frameNumber = 0;
    std::chrono::steady_clock::time_point nextDue{};
};

void OnNeedData(GstAppSrc* source, guint, gpointer data)
{
    auto* feeder = static_cast<SceneFeeder*>(data);
    const auto period = std::chrono::microseconds(1'000'000 / kSceneRate);
    // A frame made late keeps its place in the rhythm, as a camera's sensor does: frames are
    // stamped with the moment they were due, so that the stamps of consecutive frames lie one
    // period apart and a missing frame shows as a gap of two. Only far behind (the first frame,
    // or the process was stopped) does the rhythm start again from now.
    constexpr auto kFarBehind = std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (feeder->frameNumber == 0 || now - feeder->nextDue > kFarBehind)
        feeder->nextDue = now;
    else if (feeder->nextDue > now)
        std::this_thread::sleep_until(feeder->nextDue);
    const auto due = feeder->nextDue;
    feeder->nextDue += period;
    // A stalled sensor: the stream stays open and carries nothing until it goes on.
    while (feeder->state->paused.load())
        std::this_thread::sleep_for(period);
    // The service has gone: its media wait for the server to end them.
    if (feeder->state->Closed())
        return;

    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, static_cast<gsize>(feeder->width) * feeder->height, nullptr);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        thermal_scene::Render(map.data, feeder->width, feeder->height, feeder->width, feeder->frameNumber++,
                              thermal_scene::SteadyMilliseconds(due), feeder->stillBlob, feeder->variant);
        gst_buffer_unmap(buffer, &map);
    }
    feeder->state->framesMade.fetch_add(1);
    gst_app_src_push_buffer(source, buffer);
}

// The libav MPEG-4 encoder of GStreamer 1.22 hands out its packets with a time stamp of 2^63 ns,
// whatever it was given. The server's network sinks wait on the clock for that moment, so the
// stream would stop after its first packet. Each packet (one per frame, no B-frames) is stamped
// with the running time it leaves the encoder at instead, as a live source would stamp it.
GstPadProbeReturn RestampEncodedFrame(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    const std::optional<GstClockTime> now = RunningTimeNow(GST_PAD_PARENT(pad));
    if (!now)
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_BUFFER_PTS(buffer) = *now;
    GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// Rewrites the IR raw stream's counts (the luminance times 257) into temperatures when the
// camera's temperature table is active.
GstPadProbeReturn WriteTemperatures(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    const int scale = StateOf(data).TemperatureScale();
    if (scale != 1 && scale != 2)
        return GST_PAD_PROBE_OK;
    const double perKelvin = scale == 1 ? 10.0 : 100.0;
    std::uint16_t table[256];
    for (int luma = 0; luma < 256; ++luma)
        table[luma] = static_cast<std::uint16_t>(std::lround(thermal_scene::LumaKelvin(luma) * perKelvin));
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
        auto* counts = reinterpret_cast<std::uint16_t*>(map.data);
        for (gsize i = 0; i < map.size / 2; ++i)
            counts[i] = table[counts[i] >> 8];
        gst_buffer_unmap(buffer, &map);
    }
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// The indices into kStreams of the media a factory serves, in their order: kept on the factory
// and on every media it makes.
constexpr const char* kServedKey = "vexo-served";

// --- a media that adds the stream attributes to its session description ---
struct CamsimMedia {
    GstRTSPMedia parent;
};
struct CamsimMediaClass {
    GstRTSPMediaClass parentClass;
};
GType camsim_media_get_type();
G_DEFINE_TYPE(CamsimMedia, camsim_media, GST_TYPE_RTSP_MEDIA)

gboolean CamsimMediaSetupSdp(GstRTSPMedia* media, GstSDPMessage* sdp, GstSDPInfo* info)
{
    if (!GST_RTSP_MEDIA_CLASS(camsim_media_parent_class)->setup_sdp(media, sdp, info))
        return FALSE;
    const auto* served = static_cast<const std::vector<std::size_t>*>(g_object_get_data(G_OBJECT(media), kServedKey));
    const guint count = gst_sdp_message_medias_len(sdp);
    for (guint i = 0; served && i < count && i < served->size(); ++i) {
        auto* sdpMedia = const_cast<GstSDPMedia*>(gst_sdp_message_get_media(sdp, i));
        const SimulatedStream& stream = kStreams[(*served)[i]];
        for (const StreamAttribute& attribute :
             DescribeVideoStream(stream.width, stream.height, stream.lowestRate, stream.highestRate))
            if (!gst_sdp_media_get_attribute_val(sdpMedia, attribute.name.c_str()))
                gst_sdp_media_add_attribute(sdpMedia, attribute.name.c_str(), attribute.value.c_str());
    }
    return TRUE;
}

void camsim_media_class_init(CamsimMediaClass* klass)
{
    GST_RTSP_MEDIA_CLASS(klass)->setup_sdp = &CamsimMediaSetupSdp;
}
void camsim_media_init(CamsimMedia*) {}

}  // namespace

struct CamsimVideoServer::Impl {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GstRTSPServer* server = nullptr;
    guint sourceId = 0;
    std::thread thread;
    std::shared_ptr<ServiceState> state;
    bool stillScene = false;
    int sceneVariant = 0;

    ~Impl()
    {
        state->Close();
        state->paused.store(false);  // a stalled scene lets its media stop
        if (loop) {
            g_main_loop_quit(loop);
            if (thread.joinable())
                thread.join();
        }
        if (server) {
            // Closes every client session before the service goes.
            gst_rtsp_server_client_filter(
                server, [](GstRTSPServer*, GstRTSPClient*, gpointer) { return GST_RTSP_FILTER_REMOVE; }, nullptr);
            if (GSource* source = sourceId ? g_main_context_find_source_by_id(context, sourceId) : nullptr)
                g_source_destroy(source);
            g_object_unref(server);
        }
        if (loop)
            g_main_loop_unref(loop);
        if (context)
            g_main_context_unref(context);
    }

    // A factory serving the given media of kStreams (it takes the list).
    GstRTSPMediaFactory* MakeFactory(const VideoServerOptions& options, std::vector<std::size_t> media)
    {
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(factory, LaunchLine(media).c_str());
        g_object_set_data_full(G_OBJECT(factory), kServedKey, new std::vector<std::size_t>(std::move(media)),
                               [](gpointer data) { delete static_cast<std::vector<std::size_t>*>(data); });
        // One media per client: a shared media being taken down after one client leaves can be
        // handed to the next client that describes it, which then never gets a stream.
        gst_rtsp_media_factory_set_shared(factory, FALSE);
        if (options.describeStreams)
            gst_rtsp_media_factory_set_media_gtype(factory, camsim_media_get_type());
        gst_rtsp_media_factory_set_protocols(
            factory, static_cast<GstRTSPLowerTrans>(GST_RTSP_LOWER_TRANS_UDP | GST_RTSP_LOWER_TRANS_UDP_MCAST |
                                                    GST_RTSP_LOWER_TRANS_TCP));
        GstRTSPAddressPool* pool = gst_rtsp_address_pool_new();
        gst_rtsp_address_pool_add_range(pool, options.multicastFirst.c_str(), options.multicastLast.c_str(),
                                         options.multicastPortFirst, options.multicastPortLast,
                                         static_cast<guint8>(options.multicastTtl));
        gst_rtsp_media_factory_set_address_pool(factory, pool);
        g_object_unref(pool);
        g_signal_connect(factory, "media-configure", G_CALLBACK(&Impl::OnMediaConfigure), this);
        return factory;
    }

    // Each client is told to onPlay when it plays: one call per PLAY request, none per frame.
    static void OnClientConnected(GstRTSPServer*, GstRTSPClient* client, gpointer self)
    {
        const std::shared_ptr<ServiceState>& state = static_cast<Impl*>(self)->state;
        if (state->TellsPlays())
            g_signal_connect_data(client, "play-request", G_CALLBACK(&Impl::OnPlayRequest), HoldState(state),
                                  &DropState, GConnectFlags{});
    }

    static void OnPlayRequest(GstRTSPClient* client, GstRTSPContext* context, gpointer state)
    {
        GstRTSPConnection* connection = gst_rtsp_client_get_connection(client);
        const gchar* address = connection ? gst_rtsp_connection_get_ip(connection) : nullptr;
        gchar* url = context && context->uri ? gst_rtsp_url_get_request_uri(context->uri) : nullptr;
        StateOf(state).TellPlay(address ? address : "", url ? url : "");
        g_free(url);
    }

    static void OnMediaConfigure(GstRTSPMediaFactory* factory, GstRTSPMedia* media, gpointer self)
    {
        auto* impl = static_cast<Impl*>(self);
        g_object_set_data(G_OBJECT(media), kServedKey, g_object_get_data(G_OBJECT(factory), kServedKey));
        GstElement* element = gst_rtsp_media_get_element(media);
        if (GstElement* scene = gst_bin_get_by_name(GST_BIN(element), "scene")) {
            auto* feeder = new SceneFeeder;
            feeder->state = impl->state;
            feeder->width = kSceneWidth;
            feeder->height = kSceneHeight;
            feeder->stillBlob = impl->stillScene;
            feeder->variant = impl->sceneVariant;
            g_object_set_data_full(G_OBJECT(media), "vexo-scene", feeder,
                                   [](gpointer data) { delete static_cast<SceneFeeder*>(data); });
            g_signal_connect(scene, "need-data", G_CALLBACK(&OnNeedData), feeder);
            gst_object_unref(scene);
        }
        if (GstElement* counts = gst_bin_get_by_name(GST_BIN(element), "thermalcounts")) {
            GstPad* source = gst_element_get_static_pad(counts, "src");
            gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_BUFFER, &WriteTemperatures, HoldState(impl->state),
                              [](gpointer data) { DropState(data); });
            gst_object_unref(source);
            gst_object_unref(counts);
        }
        if (GstElement* encoder = gst_bin_get_by_name(GST_BIN(element), "mpeg4enc")) {
            GstPad* encoded = gst_element_get_static_pad(encoder, "src");
            gst_pad_add_probe(encoded, GST_PAD_PROBE_TYPE_BUFFER, &RestampEncodedFrame, nullptr, nullptr);
            gst_object_unref(encoded);
            gst_object_unref(encoder);
        }
        gst_object_unref(element);
    }
};

std::string MulticastGroupFor(const std::string& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return "224.3.0.1";
    const std::uint32_t host = ntohl(parsed.s_addr);
    return "224.3." + std::to_string((host >> 8) & 0xff) + "." + std::to_string(host & 0xff);
}

CamsimVideoServer::CamsimVideoServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CamsimVideoServer::~CamsimVideoServer() = default;

std::unique_ptr<CamsimVideoServer> CamsimVideoServer::Start(const VideoServerOptions& options, std::string* error)
{
    std::vector<std::size_t> rootMedia;
    for (std::size_t i = 0; i < std::size(kStreams); ++i) {
        const std::string name = std::string(kStreams[i].mount).substr(1);
        if (options.rootMedia.empty() ? kStreams[i].atRoot
                                      : std::find(options.rootMedia.begin(), options.rootMedia.end(), name) !=
                                            options.rootMedia.end())
            rootMedia.push_back(i);
    }
    if (rootMedia.empty()) {
        if (error)
            *error = "no medium of that name for the root path";
        return nullptr;
    }
    gst_init(nullptr, nullptr);
    auto impl = std::make_unique<Impl>();
    impl->state = std::make_shared<ServiceState>(options.temperatureScale, options.onPlay);
    impl->stillScene = options.stillScene;
    impl->sceneVariant = options.sceneVariant;
    impl->context = g_main_context_new();
    impl->loop = g_main_loop_new(impl->context, FALSE);
    impl->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(impl->server, options.address.c_str());
    gst_rtsp_server_set_service(impl->server, std::to_string(options.port).c_str());
    g_signal_connect(impl->server, "client-connected", G_CALLBACK(&Impl::OnClientConnected), impl.get());

    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(impl->server);
    std::vector<std::pair<std::string, std::vector<std::size_t>>> mountList{{"/", rootMedia}};
    for (std::size_t i = 0; i < std::size(kStreams); ++i)
        mountList.push_back({kStreams[i].mount, {i}});
    for (auto& [path, media] : mountList)
        gst_rtsp_mount_points_add_factory(mounts, path.c_str(), impl->MakeFactory(options, std::move(media)));
    g_object_unref(mounts);

    GError* attachError = nullptr;
    GSource* listener = gst_rtsp_server_create_source(impl->server, nullptr, &attachError);
    if (!listener) {
        if (error)
            *error = attachError ? attachError->message : "cannot listen";
        g_clear_error(&attachError);
        return nullptr;
    }
    impl->sourceId = g_source_attach(listener, impl->context);
    g_source_unref(listener);
    Impl* running = impl.get();
    impl->thread = std::thread([running] {
        g_main_context_push_thread_default(running->context);
        g_main_loop_run(running->loop);
        g_main_context_pop_thread_default(running->context);
    });
    return std::unique_ptr<CamsimVideoServer>(new CamsimVideoServer(std::move(impl)));
}

std::uint16_t CamsimVideoServer::Port() const
{
    return static_cast<std::uint16_t>(gst_rtsp_server_get_bound_port(impl_->server));
}

std::uint64_t CamsimVideoServer::FramesMade() const
{
    return impl_->state->framesMade.load();
}

void CamsimVideoServer::SetStalled(bool stalled)
{
    impl_->state->paused.store(stalled);
}
