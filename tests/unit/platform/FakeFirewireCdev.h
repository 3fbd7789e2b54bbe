#pragma once

#include "FirewireCdev.h"

#include <linux/firewire-cdev.h>
#include <linux/firewire-constants.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

// The firewire-cdev calls of one device file, answered from a script: each scripted event
// arrives a given time after the read that waits for it (a fake clock moves on by that time;
// an event later than the wait gives -ETIMEDOUT after the wait). Every call is recorded.
//
// Threading: the test's thread only; the state it records belongs to the test.
class FakeFirewireCdev : public IFirewireCdev {
public:
    struct Write {
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> data;
        std::uint32_t generation = 0;
        std::uint64_t closure = 0;
    };
    struct Scripted {
        std::chrono::milliseconds after{0};
        std::vector<std::uint8_t> bytes;
    };
    struct State {
        std::chrono::steady_clock::time_point now{};
        std::vector<FcpBus> buses = std::vector<FcpBus>(1, FcpBus{0, 0xffc1, 5});  // GetBus's answers in turn
        int getBusCalls = 0;
        int allocateStatus = 0;
        int allocations = 0;
        int sendStatus = 0;
        std::vector<Write> writes;
        std::deque<Scripted> events;
        std::vector<std::uint32_t> released;  // handles answered with SEND_RESPONSE
        std::vector<long> waits;              // what every read waited for at most, in ms
    };

    explicit FakeFirewireCdev(State& state) : state_(state) {}

    int GetBus(FcpBus& bus) override
    {
        const auto& buses = state_.buses;
        bus = buses[std::min<std::size_t>(state_.getBusCalls++, buses.size() - 1)];
        return 0;
    }
    int AllocateResponseRegister() override
    {
        ++state_.allocations;
        return state_.allocateStatus;
    }
    int SendWriteBlock(std::uint64_t offset, std::span<const std::uint8_t> data, std::uint32_t generation,
                       std::uint64_t closure) override
    {
        state_.writes.push_back({offset, {data.begin(), data.end()}, generation, closure});
        return state_.sendStatus;
    }
    int SendResponse(std::uint32_t handle) override
    {
        state_.released.push_back(handle);
        return 0;
    }
    int ReadEvent(std::vector<std::uint8_t>& event, std::chrono::milliseconds wait) override
    {
        state_.waits.push_back(static_cast<long>(wait.count()));
        if (state_.events.empty() || state_.events.front().after > wait) {
            if (!state_.events.empty())
                state_.events.front().after -= wait;
            state_.now += wait;
            return -ETIMEDOUT;
        }
        state_.now += state_.events.front().after;
        event = std::move(state_.events.front().bytes);
        state_.events.pop_front();
        return 0;
    }

    // The completion of our write as the kernel reports it (closure as the transport set it).
    static std::vector<std::uint8_t> WriteDone(std::uint32_t rcode, std::uint64_t closure)
    {
        fw_cdev_event_response response{};
        response.closure = closure;
        response.type = FW_CDEV_EVENT_RESPONSE;
        response.rcode = rcode;
        return Bytes(response, {});
    }
    // A block write to this machine's address range from node source in generation.
    static std::vector<std::uint8_t> IncomingWrite(std::vector<std::uint8_t> frame, std::uint32_t handle,
                                                   std::uint32_t source = 0xffc1, std::uint32_t generation = 5,
                                                   std::uint64_t offset = kFcpResponseRegister)
    {
        fw_cdev_event_request2 request{};
        request.type = FW_CDEV_EVENT_REQUEST2;
        request.tcode = TCODE_WRITE_BLOCK_REQUEST;
        request.offset = offset;
        request.source_node_id = source;
        request.destination_node_id = 0xffc0;
        request.generation = generation;
        request.handle = handle;
        request.length = static_cast<std::uint32_t>(frame.size());
        return Bytes(request, frame);
    }
    static std::vector<std::uint8_t> BusReset(std::uint32_t nodeId, std::uint32_t generation)
    {
        fw_cdev_event_bus_reset reset{};
        reset.type = FW_CDEV_EVENT_BUS_RESET;
        reset.node_id = nodeId;
        reset.generation = generation;
        return Bytes(reset, {});
    }

private:
    template <typename Event>
    static std::vector<std::uint8_t> Bytes(const Event& event, const std::vector<std::uint8_t>& payload)
    {
        std::vector<std::uint8_t> bytes(sizeof(Event));
        std::memcpy(bytes.data(), &event, sizeof(Event));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    State& state_;
};
