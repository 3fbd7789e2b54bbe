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

#include <algorithm>
#include <array>
#include <vector>
#include <chrono>
#include <cstdio>

namespace {

constexpr auto kFloodDuration = std::chrono::seconds(3);

}  // namespace

// ------------------------------------------------------------------------------ NetBIOS

NetBiosFlood::~NetBiosFlood()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (socket_ >= 0)
        ::close(socket_);
}

bool NetBiosFlood::Listen(const std::string& address, std::uint16_t port)
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket_ < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1
        || bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return false;
    socklen_t length = sizeof local;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    boundPort_ = ntohs(local.sin_port);
    return true;
}

void NetBiosFlood::Start()
{
    thread_ = std::thread([this] { Serve(); });
}

void NetBiosFlood::Serve()
{
    while (!stopping_) {
        pollfd entry{socket_, POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0)
            continue;
        std::array<std::uint8_t, 512> query{};
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = recvfrom(socket_, query.data(), query.size(), 0,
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
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
        for (int burst = 0; burst < 256; ++burst)
            sendto(socket_, answer.data(), answer.size(), MSG_DONTWAIT, static_cast<const sockaddr*>(sender),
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

    ~Avahi()
    {
        if (poll != nullptr)
            avahi_threaded_poll_stop(poll);
        if (client != nullptr)
            avahi_client_free(client);  // frees the groups with it
        if (poll != nullptr)
            avahi_threaded_poll_free(poll);
    }

    std::vector<AvahiEntryGroup*> steadyGroups;
    std::vector<AvahiEntryGroup*> churnGroups;

    // The daemon takes at most 32 entries into one group: services go in groups of that size.
    static constexpr int kEntriesPerGroup = 32;

    // Announces services [first, first + count) under names "Flood N", reusing (after a reset)
    // or making the groups they need.
    void AnnounceInGroups(std::vector<AvahiEntryGroup*>& groups, int first, int count)
    {
        for (int index = 0; index * kEntriesPerGroup < count; ++index) {
            if (index == static_cast<int>(groups.size()))
                groups.push_back(avahi_entry_group_new(client, nullptr, nullptr));
            AvahiEntryGroup* into = groups[static_cast<std::size_t>(index)];
            if (into == nullptr)
                return;
            avahi_entry_group_reset(into);
            const int end = std::min(count, (index + 1) * kEntriesPerGroup);
            for (int i = index * kEntriesPerGroup; i < end; ++i) {
                const std::string name = "Flood " + std::to_string(first + i);
                avahi_entry_group_add_service(into, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                              name.c_str(), "_vexo-rovov._tcp", nullptr, nullptr, port, nullptr);
            }
            avahi_entry_group_commit(into);
        }
    }

    // Half of the services stay for good; the other half takes new names every round, so that
    // browsers see a steady crowd beside an endless churn.
    void Announce()
    {
        const int steadyCount = services / 2;
        const int churning = services - steadyCount;
        if (steadyGroups.empty())
            AnnounceInGroups(steadyGroups, 1, steadyCount);
        AnnounceInGroups(churnGroups, steadyCount + 1 + round * churning, churning);
        std::printf("dnssd round %d: %d services\n", round, services);
        std::fflush(stdout);
        ++round;
    }

    static void OnClient(AvahiClient* client, AvahiClientState state, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        self->client = client;
        if (state == AVAHI_CLIENT_S_RUNNING && self->steadyGroups.empty())
            self->Announce();
    }

    static void OnTick(AvahiTimeout* timeout, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        if (!self->steadyGroups.empty())
            self->Announce();
        timeval next{};
        avahi_threaded_poll_get(self->poll)->timeout_update(timeout, avahi_elapse_time(&next, 1000, 0));
    }
};

DnsSdFlood::DnsSdFlood(int services, bool churn) : avahi_(std::make_unique<Avahi>())
{
    avahi_->services = services;
    avahi_->churn = churn;
}

DnsSdFlood::~DnsSdFlood() = default;

bool DnsSdFlood::Start(std::uint16_t port)
{
    avahi_->port = port;
    avahi_->poll = avahi_threaded_poll_new();
    if (avahi_->poll == nullptr)
        return false;
    const AvahiPoll* api = avahi_threaded_poll_get(avahi_->poll);
    int error = 0;
    // The client is made before the poll thread runs, so its first callbacks come on this thread.
    avahi_->client = avahi_client_new(api, AvahiClientFlags(0), &Avahi::OnClient, avahi_.get(), &error);
    if (avahi_->client == nullptr) {
        std::fprintf(stderr, "vexo-hostilecam: avahi: %s\n", avahi_strerror(error));
        return false;
    }
    if (avahi_->churn) {
        timeval first{};
        api->timeout_new(api, avahi_elapse_time(&first, 1000, 0), &Avahi::OnTick, avahi_.get());
    }
    return avahi_threaded_poll_start(avahi_->poll) == 0;
}
