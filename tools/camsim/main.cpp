// vexo-camsim: a simulated network camera for tests, benchmarks and demonstrations.
#include "Camsim.h"
#include "CamsimLog.h"
#include "CamsimOptions.h"
#include "CamsimVideoServer.h"
#include "SilentPort.h"
#include "ThermalScene.h"
#include "VerboseLogging.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Blocked before any thread starts, so every thread inherits the mask and sigwait() below
// is the only receiver.
sigset_t TerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Where the still blob lies on the IR raw stream (the scene at half its size) and the
// temperature it stands for there once the camera's temperature table is active.
void PrintStillBlob(int variant)
{
    const thermal_scene::BlobCentre centre = thermal_scene::StillBlobCentre(thermal_scene::kSceneWidth, thermal_scene::kSceneHeight, variant);
    const double kelvin = thermal_scene::LumaKelvin(centre.luma);
    std::printf("still-blob ir16-pixel=%d,%d kelvin=%.2f celsius=%.2f\n", centre.x / 2, centre.y / 2, kelvin,
                kelvin - 273.15);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("AVAHI_COMPAT_NOWARN", "1", 0);
    const auto parsed = ParseCamsimOptions(argc, argv);
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    if (parsed.options->verbose)
        EnableVerboseLogging();
    const sigset_t terminationSignals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &terminationSignals, nullptr);

    Camsim camera(*parsed.options);
    std::string error;
    if (const int status = camera.Start(error); status != 0) {
        std::fprintf(stderr, "vexo-camsim: %s\n", error.c_str());
        return status;
    }
    std::unique_ptr<CamsimVideoServer> video;
    SilentPort hungRtsp;
    std::string readyLine = camera.ReadyLine();
    if (const auto rtspPort = parsed.options->rtspPort; rtspPort && parsed.options->hungRtsp) {
        if (!hungRtsp.Listen(parsed.options->address, *rtspPort, error)) {
            camera.Stop();
            std::fprintf(stderr, "vexo-camsim: video: %s\n", error.c_str());
            return kCamsimListenError;
        }
        readyLine += " rtsp=" + parsed.options->address + ":" + std::to_string(hungRtsp.Port()) + " hung";
    } else if (rtspPort) {
        VideoServerOptions videoOptions;
        videoOptions.address = parsed.options->address;
        videoOptions.port = *rtspPort;
        videoOptions.multicastFirst = videoOptions.multicastLast = MulticastGroupFor(videoOptions.address);
        videoOptions.describeStreams = !parsed.options->plainSdp;
        videoOptions.stillScene = parsed.options->stillScene;
        videoOptions.sceneVariant = parsed.options->sceneVariant;
        videoOptions.onPlay = [](const std::string& client, const std::string& url) {
            qCInfo(lcCamsim).noquote() << CamsimLogLine(
                {{"kind", "play"}, {"peer", QString::fromStdString(client)}, {"url", QString::fromStdString(url)}});
        };
        if (videoOptions.stillScene)
            PrintStillBlob(videoOptions.sceneVariant);
        // The IR raw stream carries temperatures while the temperature table is active, in the
        // table's resolution (".tlut.format" 0: 0.1 K, 1: 0.01 K).
        videoOptions.temperatureScale = [&camera] {
            if (camera.IntResource(".tlut.active").value_or(0) == 0)
                return 0;
            const std::int32_t format = camera.IntResource(".tlut.format").value_or(-1);
            return format == 0 ? 1 : format == 1 ? 2 : 0;
        };
        video = CamsimVideoServer::Start(videoOptions, &error);
        if (!video) {
            camera.Stop();
            std::fprintf(stderr, "vexo-camsim: video: %s\n", error.c_str());
            return kCamsimListenError;
        }
        readyLine += " rtsp=" + parsed.options->address + ":" + std::to_string(video->Port());
    }
    std::printf("%s\n", readyLine.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&terminationSignals, &received);
    video.reset();
    camera.Stop();
    return 0;
}
