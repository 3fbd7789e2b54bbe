#pragma once

#include "SocketHandle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// A TCP listener that serves each accepted connection on its own thread. Stop() (also run by the
// destructor) closes the listener, shuts every open connection down and joins every thread.
class ConnectionServer {
public:
    struct Connection {
        int descriptor;
        int number;        // 1, 2, ... in the order of acceptance (shared by all servers of the process)
        std::string peer;  // the client's address, dotted
    };
    using Handler = std::function<void(const Connection&)>;

    ~ConnectionServer() { Stop(); }

    // Binds address:port (port 0: any free port). False when that is not possible.
    bool Listen(const std::string& address, std::uint16_t port);
    std::uint16_t Port() const { return boundPort_; }
    void Start(Handler handler);
    void Stop();

    // True once Stop() began: handlers that wait use it to give up.
    bool Stopping() const { return stopping_; }

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(int descriptor, const std::string& peer, Worker& worker);
    void ReapFinishedWorkers();

    SocketHandle listener_;
    std::uint16_t boundPort_ = 0;
    Handler handler_;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::list<std::unique_ptr<Worker>> workers_;
    std::set<int> openDescriptors_;
};
