/*
 * Waits for one socket until a deadline, in short slices when the thread has a stop token that can
 * fire, and switches a socket's blocking mode.
 */
#include "SocketWait.h"

#include "ThreadStop.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

int WaitForSocket(int descriptor, SocketEvent event, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    pollfd entry{descriptor, static_cast<short>(event == SocketEvent::Readable ? POLLIN : POLLOUT), 0};
    // With a task's stop token on this thread the wait goes in slices and ends as a timeout
    // once stop is requested.
    const std::stop_token stop = CurrentThreadStop();
    for (;;) {
        if (stop.stop_requested())
            return 0;
        // Recomputed each round, so interruptions and slices do not stretch the deadline.
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        // With 120 ms left the waits are 50, 50 and about 20 ms; only the last, unsliced one may
        // report the timeout.
        const bool sliced = stop.stop_possible() && left > kThreadStopSliceMs;
        if (sliced)
            left = kThreadStopSliceMs;
        const int result = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        // poll also wakes for an error or hang-up, which counts as ready.
        if (result > 0)
            return 1;
        if (result == 0 && !sliced)
            return 0;
        if (result < 0 && errno != EINTR)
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
