#pragma once

#include <cstddef>
#include <cstdint>

// A read-only look at one 16-bit frame of counts as it lies in memory: the camera's IR raw
// frame in a GStreamer buffer, a kept frame, or a test's table. Measurements read through it so
// that they work on the frame being shown without copying it.
//
// Threading: a plain value; whoever holds it keeps the memory alive while it is read.
struct CountPlane {
    const std::uint16_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from the start of one row to the next

    bool IsEmpty() const { return !data || width <= 0 || height <= 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    const std::uint16_t* Row(int y) const
    {
        return reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(data) +
                                                      static_cast<std::ptrdiff_t>(y) * stride);
    }
    std::uint16_t At(int x, int y) const { return Row(y)[x]; }
};

// The plane of counts packed row after row (no padding).
inline CountPlane PackedPlane(const std::uint16_t* data, int width, int height)
{
    return {data, width, height, width * static_cast<int>(sizeof(std::uint16_t))};
}
