#pragma once

#include "CamsimLog.h"
#include "SocketHandle.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// Answers NetBIOS node-status queries for "INFRARED" (and for "*") on UDP (port 137 unless told otherwise, all
// addresses, broadcasts included) as a camera does, and logs each one it answered ("netbios",
// with the asker's address).
//
// Threading: one thread of its own between Start and Stop; Stop joins it.
class NetBiosResponder {
public:
    NetBiosResponder(CamsimLog& log, std::string netbiosName) : log_(log), netbiosName_(std::move(netbiosName)) {}
    ~NetBiosResponder() { Stop(); }

    bool Listen(std::uint16_t port);
    std::uint16_t Port() const { return boundPort_; }
    void Start();
    void Stop();

private:
    void Serve();

    CamsimLog& log_;
    std::string netbiosName_;
    SocketHandle socket_;
    std::uint16_t boundPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
