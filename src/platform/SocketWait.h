#pragma once

#include <chrono>

// Waits on one socket with poll(). The result is 1 when the socket is ready, 0 when the wait
// timed out and -1 when the wait itself failed (errno tells why). Interrupted waits resume with
// the time that is left.
enum class SocketEvent { Readable, Writable };

int WaitForSocket(int descriptor, SocketEvent event, std::chrono::steady_clock::time_point deadline);

// Switches O_NONBLOCK on or off; false when fcntl fails.
bool SetSocketNonBlocking(int descriptor, bool nonBlocking);
