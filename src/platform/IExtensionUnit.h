#pragma once

#include <cstdint>
#include <span>

// One extension unit of a USB video function, reached through its V4L2 node: a control is read
// or written as a block of bytes by the class-specific request codes of USB video
// (UVC_SET_CUR 0x01, UVC_GET_CUR 0x81). Tests put a fake here that answers like a camera.
//
// Threading: an object is used by one thread at a time.
class IExtensionUnit {
public:
    static constexpr std::uint8_t kSetCurrent = 0x01;
    static constexpr std::uint8_t kGetCurrent = 0x81;

    virtual ~IExtensionUnit() = default;
    // One control request; data is sent (SET) or filled (GET), all of it. 0 on success, else the
    // negative errno of the failure.
    virtual int Query(std::uint8_t request, std::uint8_t selector, std::span<std::uint8_t> data) = 0;
};
