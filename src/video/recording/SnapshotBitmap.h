#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The 40-byte bitmap information header a renderer delivers with an image, and the snapshot
// bitmap file made from it: "BM", the file size, the pixel offset 54, the header, the pixels.
struct BitmapInfoHeader {
    static constexpr std::uint32_t kSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: bottom row first; negative: top row first
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;  // uncompressed
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

// An image as the renderer delivers it: its header and its pixels.
struct DeliveredImage {
    BitmapInfoHeader header;
    std::vector<std::uint8_t> pixels;
};

// Bytes of one pixel row in a bitmap file: width x 3 rounded up to a multiple of four, as every
// reader of the format expects.
std::size_t PaddedRowBytes(std::int32_t width);

// The 24-bit pixels of a delivered image (blue, green, red, rows in the delivered order, no
// padding) and its header said as 24 bits: a 32-bit image loses the fourth byte of every pixel
// and its image size becomes three quarters; a 24-bit image stays as it is. None for any other
// bit count or when the pixels are fewer than the header says.
std::optional<DeliveredImage> ToTwentyFourBits(const DeliveredImage& delivered);

// The snapshot file of a 24-bit image: the 14-byte file header, the 40-byte information header
// and the pixel rows, each padded to a multiple of four bytes (the sizes in both headers count
// the padding). Rows already a multiple of four long are written as they are.
std::vector<std::uint8_t> SnapshotFileBytes(const DeliveredImage& image24);
