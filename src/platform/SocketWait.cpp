#include "SocketWait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

int WaitForSocket(int descriptor, SocketEvent event, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    pollfd entry{descriptor, static_cast<short>(event == SocketEvent::Readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        const int result = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        if (result >= 0)
            return result > 0 ? 1 : 0;
        if (errno != EINTR)
            return -1;
    }
}

bool SetSocketNonBlocking(int descriptor, bool nonBlocking)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0)
        return false;
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(descriptor, F_SETFL, wanted) == 0;
}
