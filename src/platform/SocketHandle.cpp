#include "SocketHandle.h"

#include <unistd.h>

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        fd = other.Release();
    }
    return *this;
}

int SocketHandle::Release()
{
    const int released = fd;
    fd = -1;
    return released;
}

void SocketHandle::Close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}
