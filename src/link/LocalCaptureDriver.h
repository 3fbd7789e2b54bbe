#pragma once

#include "IExtensionUnit.h"

#include <array>
#include <cstdint>
#include <memory>

// The maker's property set on the capture pin: a read whose instance data carries the request.
//
// Threading: opened for one exchange and used by the thread that runs it.
class IPinPropertySet {
public:
    static constexpr std::size_t kBufferSize = 260;
    using Buffer = std::array<std::uint8_t, kBufferSize>;
    virtual ~IPinPropertySet() = default;
    // True when the property can be read (the driver supports the set and its property 0).
    virtual bool SupportsGet() = 0;
    // Reads the property with that instance data; answer receives a 32-bit length and the bytes.
    // 0 or positive on success, negative on failure.
    virtual int Get(const Buffer& instance, Buffer& answer) = 0;
};

// A transport that sends a raw AV/C command and writes the response into the same block.
//
// Threading: opened for one exchange and used by the thread that runs it.
class IAvcTransport {
public:
    virtual ~IAvcTransport() = default;
    virtual void SendRawCommand(std::uint32_t length, std::uint8_t* block) = 0;
};

// What the video graph of the camera being played offers the local resource channel: whether
// there is a graph with a capture source, whether the camera is the maker's USB camera with its
// extension unit, and the three ways to reach the camera's driver, each opened for one exchange.
// Open* return 0 or positive with the object, negative without it.
//
// Threading: an object is used by one thread at a time; what it describes is fixed when it is
// made, so it may be made on one thread and used on another.
class ILocalCaptureDriver {
public:
    virtual ~ILocalCaptureDriver() = default;
    virtual bool HasGraph() const = 0;
    virtual bool HasExtensionUnit() const = 0;
    virtual int OpenExtensionUnit(std::unique_ptr<IExtensionUnit>& unit) = 0;
    virtual int OpenPinPropertySet(std::unique_ptr<IPinPropertySet>& set) = 0;
    virtual int OpenAvcTransport(std::unique_ptr<IAvcTransport>& transport) = 0;
};
