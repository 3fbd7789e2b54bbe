#include "NodeStatusProber.h"

#include "SocketWait.h"

#include "DeviceKinds.h"
#include "NetBiosNodeStatus.h"
#include "SocketHandle.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::system_clock;
constexpr std::chrono::milliseconds kReceiveTimeout{1000};
constexpr std::chrono::seconds kListenSeconds{2};

bool SetOption(int socket, int option)
{
    const int on = 1;
    return setsockopt(socket, SOL_SOCKET, option, &on, sizeof on) == 0;
}

// Waits for one datagram at most `wait`; false on time-out or failure, and once the scan is
// asked to stop (the socket wait watches the thread's stop token).
bool WaitReadable(int socket, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + std::max(wait, std::chrono::milliseconds(0));
    return WaitForSocket(socket, SocketEvent::Readable, deadline) > 0;
}

}  // namespace

std::vector<NetworkAdapterInfo> NodeStatusProber::ReadAdapters()
{
    return ReadNetworkAdapters();
}

void NodeStatusProber::ProbeAdapter(const CAdapter& adapter, const std::string& probeName, ScanHitList& scanHits)
{
    SocketHandle socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (!socket.IsValid())
        return;
    SetOption(socket.Get(), SO_REUSEADDR);
    SetOption(socket.Get(), SO_BROADCAST);

    const NodeStatusQuery query = BuildNodeStatusQuery(probeName);
    bool sent = false;
    for (const std::uint32_t address : ProbeDestinations(adapter)) {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(port_);
        destination.sin_addr.s_addr = htonl(address);
        sent |= sendto(socket.Get(), query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                       sizeof destination)
                == static_cast<ssize_t>(query.size());
    }
    if (!sent)
        return;

    // Answers count until the whole second in which the query went out, plus two, has begun.
    const auto deadline = std::chrono::floor<std::chrono::seconds>(Clock::now()) + kListenSeconds;
    std::size_t hitsOfThisProbe = 0;
    while (Clock::now() < deadline) {
        // A receive never waits past the deadline: an answer arriving later is not read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!WaitReadable(socket.Get(), std::min(kReceiveTimeout, left)))
            break;
        std::array<std::uint8_t, kNodeStatusReceiveSize> buffer{};
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = recvfrom(socket.Get(), buffer.data(), buffer.size(), 0,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received <= 0)
            break;
        if (hitsOfThisProbe == kMaxScanHitsPerAdapter)
            continue;  // read and dropped, so that the flood ends with the listening time
        if (auto name = ParseNodeStatusAnswer(buffer.data(), static_cast<std::size_t>(received))) {
            ++hitsOfThisProbe;
            auto hit = std::make_unique<CCamera>();
            hit->address = DottedAddress(ntohl(sender.sin_addr.s_addr));
            hit->name = std::move(*name);
            scanHits.push_back(std::move(hit));
        }
    }
}
