#pragma once

#include "SocketHandle.h"

#include <chrono>
#include <optional>
#include <string>

// One open device node held under an exclusive advisory lock (flock) for as long as this object
// lives. Every program of ours that talks to a camera's control channel through the node takes
// the lock for the duration of one exchange, so that two of them (the player and vexo-ctl) never
// interleave their requests and read each other's answers. The lock sits on the node itself:
// whoever may open the node may lock it, whatever user runs the program, and the kernel drops
// it when a holder dies. It binds only programs that take it; the video stream is not affected.
//
// Threading: an object belongs to the thread that uses it; Open may be called from any thread.
class LockedDeviceNode {
public:
    // How long Open waits at most for another holder to finish: longer than one exchange.
    static constexpr std::chrono::milliseconds kDefaultLockWait{8000};

    // Opens the node for reading and writing and takes the lock, waiting at most lockWait.
    // None on failure, with status the negative errno (-EBUSY: still held by another program
    // when the wait ended).
    static std::optional<LockedDeviceNode> Open(const std::string& path, int& status,
                                                std::chrono::milliseconds lockWait = kDefaultLockWait);

    int Descriptor() const { return fd_.Get(); }

private:
    explicit LockedDeviceNode(SocketHandle fd) : fd_(std::move(fd)) {}
    SocketHandle fd_;  // closing it releases the lock
};
