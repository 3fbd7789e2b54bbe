// vexo-camsim-video: the simulator's RTSP video service alone, for trying the video path.
// Usage: vexo-camsim-video [--address A] [--port P] [--root-media NAME[,NAME...]] [--scene-variant N]
//   (runs until interrupted; --root-media: what "/" serves, of h264, mpeg4, raw422, ir16, h264hd;
//   --scene-variant: 0 the camera's own scene, other numbers other places)

#include "CamsimVideoServer.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv)
{
    VideoServerOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--address") == 0)
            options.address = argv[i + 1];
        else if (std::strcmp(argv[i], "--port") == 0)
            options.port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--root-media") == 0)
            for (const char* name = std::strtok(argv[i + 1], ","); name; name = std::strtok(nullptr, ","))
                options.rootMedia.emplace_back(name);
        else if (std::strcmp(argv[i], "--scene-variant") == 0)
            options.sceneVariant = std::max(0, std::atoi(argv[i + 1]));
    }
    options.multicastFirst = options.multicastLast = MulticastGroupFor(options.address);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::string error;
    auto server = CamsimVideoServer::Start(options, &error);
    if (!server) {
        std::fprintf(stderr, "cannot serve video on %s:%u: %s\n", options.address.c_str(), options.port, error.c_str());
        return 1;
    }
    std::printf("rtsp://%s:%u/\n", options.address.c_str(), server->Port());
    std::fflush(stdout);
    while (!stopRequested)
        pause();
    return 0;
}
