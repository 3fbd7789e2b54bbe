#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

// What a host on the camera network can do to the player's discovery: answer the subnet scan's
// NetBIOS query far more often than asked, and announce DNS-SD services by the hundred, again
// and again.
enum class HostileFlood { None, NetBios, DnsSd };

// Answers every NetBIOS node-status query it receives on one address with valid answers (the
// unique name "FLOOD"), sent back to the asker as fast as the socket takes them for three
// seconds. Logs nothing: the datagrams are the point.
//
// Threading: one thread of its own between Start and the destructor, which joins it.
class NetBiosFlood {
public:
    ~NetBiosFlood();
    // Port 0 takes any free port; false when the address or port cannot be bound.
    bool Listen(const std::string& address, std::uint16_t port);
    std::uint16_t Port() const { return boundPort_; }
    void Start();

private:
    void Serve();
    void Flood(const std::uint8_t* query, std::size_t length, const void* sender, unsigned senderLength);

    int socket_ = -1;
    std::uint16_t boundPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Announces `services` services of "_vexo-rovov._tcp" ("Flood 1", "Flood 2", ...) on the resource
// port through the local avahi-daemon; with churn, half of them keep their names and the other
// half is withdrawn and announced under new names every second, so that every browser on the
// link sees a steady crowd and names that come and go.
//
// Threading: the avahi client runs on avahi's poll thread between Start and the destructor,
// which stops that thread before anything is freed.
class DnsSdFlood {
public:
    DnsSdFlood(int services, bool churn);
    ~DnsSdFlood();
    // False when the avahi-daemon cannot be reached.
    bool Start(std::uint16_t port);

    struct Avahi;  // the avahi objects, kept out of this header

private:
    std::unique_ptr<Avahi> avahi_;
};
