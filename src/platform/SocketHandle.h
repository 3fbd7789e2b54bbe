#pragma once

// Owns one POSIX socket descriptor and closes it when it goes out of scope.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int descriptor) : fd_(descriptor) {}
    ~SocketHandle() { Close(); }

    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    SocketHandle(SocketHandle&& other) noexcept : fd_(other.Release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;

    int Get() const { return fd_; }
    bool IsValid() const { return fd_ >= 0; }
    // Gives up ownership: the caller closes the returned descriptor.
    int Release();
    void Close();

private:
    int fd_ = -1;
};
