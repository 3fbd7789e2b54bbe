// Get exchanges per second against vexo-camsim on loopback, beside the floor: a bare
// connect-send-receive-close loop carrying the same request to the same simulator.
//
// usage: bench_link_resource_get [--exchanges N] [--rounds R] [--header]
// Batches of the two loops alternate so that both see the same machine load. The count per round
// is bounded so the closed connections waiting out TIME_WAIT never exhaust the local ports.
#include "CamsimProcess.h"

#include "NetworkResourceExchange.h"
#include "ResourceClient.h"
#include "ResourceCodec.h"
#include "SocketHandle.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

constexpr const char* kPath = ".version.product.name";

struct BenchOptions {
    int exchanges = 2000;
    int rounds = 3;
    bool header = false;
};

BenchOptions ParseOptions(int argc, char** argv)
{
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exchanges") == 0 && i + 1 < argc)
            options.exchanges = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            options.rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--header") == 0)
            options.header = true;
    }
    return options;
}

// The floor: what any client needs at least for one exchange on its own connection.
bool BareExchange(const sockaddr_in& target, const ResourceBytes& request, int headerLength)
{
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return false;
    if (::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return false;
    ResourceBytes answer;
    std::uint8_t chunk[512];
    while (AnswerProgressOf(answer, headerLength) != AnswerProgress::Complete) {
        const ssize_t count = ::recv(socket.Get(), chunk, sizeof chunk, 0);
        if (count <= 0)
            return false;
        answer.insert(answer.end(), chunk, chunk + count);
    }
    return true;
}

// Seconds `exchange` takes run `count` times; negative when one failed.
double Seconds(int count, const std::function<bool()>& exchange)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        if (!exchange())
            return -1;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = ParseOptions(argc, argv);
    CamsimProcess camera(options.header ? std::vector<std::string>{"--header"} : std::vector<std::string>{});
    if (!camera.Ready()) {
        std::fprintf(stderr, "bench: the simulator did not start: %s\n", camera.Errors().c_str());
        return 1;
    }
    const int headerLength = options.header ? kFrameHeaderLength : 0;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kResourcePort);
    ::inet_pton(AF_INET, camera.Address().c_str(), &target.sin_addr);
    const ResourceBytes request = EncodeGetRequest(headerLength, kPath);

    auto linkGet = [&] {
        ResourceValuePtr value;
        return NetworkResourceGet(camera.Address(), headerLength, kPath, value) == 0 && value;
    };
    auto bareGet = [&] { return BareExchange(target, request, headerLength); };

    double totalLink = 0;
    double totalFloor = 0;
    int total = 0;
    // Batches of the two loops alternate, so both meet the same load from the rest of the machine.
    constexpr int kBatch = 100;
    for (int round = 0; round < options.rounds; ++round) {
        double linkSeconds = 0;
        double floorSeconds = 0;
        int done = 0;
        for (; done < options.exchanges; done += kBatch) {
            const double link = Seconds(kBatch, linkGet);
            const double floor = Seconds(kBatch, bareGet);
            if (link < 0 || floor < 0) {
                std::fprintf(stderr, "bench: an exchange failed in round %d\n", round + 1);
                return 1;
            }
            linkSeconds += link;
            floorSeconds += floor;
        }
        std::printf("round %d: link %.0f gets/s, floor %.0f exchanges/s, ratio %.2f\n", round + 1,
                    done / linkSeconds, done / floorSeconds, floorSeconds / linkSeconds);
        totalLink += linkSeconds;
        totalFloor += floorSeconds;
        total += done;
    }
    std::printf("link gets/s:          %.0f\n", total / totalLink);
    std::printf("floor exchanges/s:    %.0f\n", total / totalFloor);
    std::printf("ratio link/floor:     %.2f\n", totalFloor / totalLink);
    return 0;
}
