/*
 * Opens a node and polls for its lock, since flock itself has no timeout. LockWithin tries before
 * it looks at the deadline, so even a wait of zero gets one attempt.
 */
#include "LockedDeviceNode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kLockRetry{10};

// Exclusive lock, retried until the bound; 0 or the negative errno.
int LockWithin(int fd, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        // An interrupted call is repeated at once; only a lock held elsewhere leads to the pause
        // below.
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return -errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return -EBUSY;
        std::this_thread::sleep_for(kLockRetry);
    }
}

}  // namespace

std::optional<LockedDeviceNode> LockedDeviceNode::Open(const std::string& path, int& status,
                                                       std::chrono::milliseconds lockWait)
{
    // O_CLOEXEC matters for the lock too: a program started by exec would otherwise inherit the
    // descriptor and keep the lock held.
    SocketHandle fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsValid()) {
        status = -errno;
        return std::nullopt;
    }
    status = LockWithin(fd.Get(), lockWait);
    if (status != 0)
        return std::nullopt;
    return LockedDeviceNode(std::move(fd));
}
