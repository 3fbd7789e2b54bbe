/*
 * Transfers and closes a descriptor, with -1 marking an empty handle.
 */
#include "SocketHandle.h"

#include <unistd.h>

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak.
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int SocketHandle::Release()
{
    const int released = fd_;
    fd_ = -1;
    return released;
}

void SocketHandle::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
