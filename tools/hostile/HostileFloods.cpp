#include "HostileFloods.h"

#include "NetBiosAnswer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace {

constexpr auto kFloodDuration = std::chrono::seconds(3);

}  // namespace

// ------------------------------------------------------------------------------ NetBIOS

NetBiosFlood::~NetBiosFlood()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (socket >= 0)
        ::close(socket);
}

bool NetBiosFlood::Listen(const std::string& address, std::uint16_t port)
{
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1
        || bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return false;
    socklen_t length = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    boundPort = ntohs(local.sin_port);
    return true;
}

void NetBiosFlood::Start()
{
    thread = std::thread([this] { Serve(); });
}

void NetBiosFlood::Serve()
{
    while (!stopping) {
        pollfd entry{socket, POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0)
            continue;
        std::array<std::uint8_t, 512> query{};
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = recvfrom(socket, query.data(), query.size(), 0,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received > 0)
            Flood(query.data(), static_cast<std::size_t>(received), &sender, senderLength);
    }
}

void NetBiosFlood::Flood(const std::uint8_t* query, std::size_t length, const void* sender, unsigned senderLength)
{
    const std::vector<std::uint8_t> answer = BuildNodeStatusAnswer(query, length, "FLOOD");
    if (answer.empty())
        return;
    const auto end = std::chrono::steady_clock::now() + kFloodDuration;
    while (!stopping && std::chrono::steady_clock::now() < end) {
        for (int burst = 0; burst < 256; ++burst)
            sendto(socket, answer.data(), answer.size(), MSG_DONTWAIT, static_cast<const sockaddr*>(sender),
                   senderLength);
    }
}

// ------------------------------------------------------------------------------ DNS-SD

struct DnsSdFlood::Avahi {
    int services = 0;
    bool churn = false;
    std::uint16_t port = 0;
    int round = 0;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;

    ~Avahi()
    {
        if (poll != nullptr)
            avahi_threaded_poll_stop(poll);
        if (client != nullptr)
            avahi_client_free(client);  // frees the group with it
        if (poll != nullptr)
            avahi_threaded_poll_free(poll);
    }

    // Announces one round of services under names of that round.
    void Announce()
    {
        if (group == nullptr)
            group = avahi_entry_group_new(client, nullptr, nullptr);
        else
            avahi_entry_group_reset(group);
        if (group == nullptr)
            return;
        for (int i = 1; i <= services; ++i) {
            const std::string name = "Flood " + std::to_string(round * services + i);
            avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0), name.c_str(),
                                          "_vexo-rovov._tcp", nullptr, nullptr, port, nullptr);
        }
        avahi_entry_group_commit(group);
        std::printf("dnssd round %d: %d services\n", round, services);
        std::fflush(stdout);
        ++round;
    }

    static void OnClient(AvahiClient* client, AvahiClientState state, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        self->client = client;
        if (state == AVAHI_CLIENT_S_RUNNING && self->group == nullptr)
            self->Announce();
    }

    static void OnTick(AvahiTimeout* timeout, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        if (self->group != nullptr)
            self->Announce();
        timeval next{};
        avahi_threaded_poll_get(self->poll)->timeout_update(timeout, avahi_elapse_time(&next, 1000, 0));
    }
};

DnsSdFlood::DnsSdFlood(int services, bool churn) : avahi(std::make_unique<Avahi>())
{
    avahi->services = services;
    avahi->churn = churn;
}

DnsSdFlood::~DnsSdFlood() = default;

bool DnsSdFlood::Start(std::uint16_t port)
{
    avahi->port = port;
    avahi->poll = avahi_threaded_poll_new();
    if (avahi->poll == nullptr)
        return false;
    const AvahiPoll* api = avahi_threaded_poll_get(avahi->poll);
    int error = 0;
    // The client is made before the poll thread runs, so its first callbacks come on this thread.
    avahi->client = avahi_client_new(api, AvahiClientFlags(0), &Avahi::OnClient, avahi.get(), &error);
    if (avahi->client == nullptr) {
        std::fprintf(stderr, "vexo-hostilecam: avahi: %s\n", avahi_strerror(error));
        return false;
    }
    if (avahi->churn) {
        timeval first{};
        api->timeout_new(api, avahi_elapse_time(&first, 1000, 0), &Avahi::OnTick, avahi.get());
    }
    return avahi_threaded_poll_start(avahi->poll) == 0;
}
