/*
 * Builds a bitmap file in memory from an image a renderer delivered. ToTwentyFourBits first brings
 * the pixels to three tightly packed bytes each, and SnapshotFileBytes then expects that form and
 * adds the headers and the row padding. Header fields are written one by one, low byte first, so
 * the file depends neither on the machine's byte order nor on how the compiler lays out the
 * struct. The sign of the height, which gives the row order, goes through unchanged; sizes use
 * only its magnitude.
 */
#include "SnapshotBitmap.h"

#include <cstdlib>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + BitmapInfoHeader::kSize;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Lowest byte first: 54 becomes the bytes 54, 0, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutInfoHeader(std::vector<std::uint8_t>& out, const BitmapInfoHeader& header)
{
    Put32(out, BitmapInfoHeader::kSize);
    Put32(out, static_cast<std::uint32_t>(header.width));
    // The cast keeps the bit pattern, so a height of -480 is stored as 0xFFFFFE20 and reads back
    // as -480.
    Put32(out, static_cast<std::uint32_t>(header.height));
    Put16(out, header.planes);
    Put16(out, header.bitCount);
    Put32(out, header.compression);
    Put32(out, header.sizeImage);
    Put32(out, static_cast<std::uint32_t>(header.xPelsPerMeter));
    Put32(out, static_cast<std::uint32_t>(header.yPelsPerMeter));
    Put32(out, header.clrUsed);
    Put32(out, header.clrImportant);
}

std::size_t Rows(const BitmapInfoHeader& header)
{
    // Widened before abs because the magnitude of the lowest 32-bit value does not fit in 32 bits.
    return static_cast<std::size_t>(std::abs(static_cast<long long>(header.height)));
}

std::size_t Columns(const BitmapInfoHeader& header)
{
    return header.width > 0 ? static_cast<std::size_t>(header.width) : 0;
}

}  // namespace

std::size_t PaddedRowBytes(std::int32_t width)
{
    const std::size_t bytes = (width > 0 ? static_cast<std::size_t>(width) : 0) * 3;
    // Width 5 gives 15 bytes, (15 + 3) / 4 * 4 = 16; width 640 gives 1920, which stays 1920.
    return (bytes + 3) / 4 * 4;
}

std::optional<DeliveredImage> ToTwentyFourBits(const DeliveredImage& delivered)
{
    const BitmapInfoHeader& header = delivered.header;
    const std::size_t pixelCount = Columns(header) * Rows(header);
    if (header.bitCount == 24) {
        if (delivered.pixels.size() < pixelCount * 3)
            return std::nullopt;
        return delivered;
    }
    if (header.bitCount != 32 || delivered.pixels.size() < pixelCount * 4)
        return std::nullopt;
    DeliveredImage image;
    image.header = header;
    image.header.bitCount = 24;
    // Dividing first keeps the product within 32 bits: 1228800 (640 x 480 x 4) becomes 921600. A
    // size of 0, which uncompressed bitmaps may carry, stays 0.
    image.header.sizeImage = header.sizeImage / 4 * 3;
    image.pixels.reserve(pixelCount * 3);
    for (std::size_t i = 0; i < pixelCount; ++i)
        image.pixels.insert(image.pixels.end(), &delivered.pixels[i * 4], &delivered.pixels[i * 4] + 3);
    return image;
}

std::vector<std::uint8_t> SnapshotFileBytes(const DeliveredImage& image24)
{
    const std::size_t rowBytes = Columns(image24.header) * 3;
    const std::size_t paddedRow = PaddedRowBytes(image24.header.width);
    const std::size_t rows = Rows(image24.header);
    BitmapInfoHeader header = image24.header;
    const bool padded = paddedRow != rowBytes;
    // The delivered size does not count the padding, so it is replaced: at 5 x 2 pixels the rows
    // grow from 15 to 16 bytes, the size is 32 and the file 86 bytes. Without padding, the
    // header's size and all the delivered bytes are kept.
    if (padded)
        header.sizeImage = static_cast<std::uint32_t>(paddedRow * rows);
    const std::size_t pixelBytes = padded ? paddedRow * rows : image24.pixels.size();

    std::vector<std::uint8_t> file;
    file.reserve(kPixelOffset + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    Put32(file, static_cast<std::uint32_t>(kPixelOffset + pixelBytes));
    Put16(file, 0);
    Put16(file, 0);
    Put32(file, kPixelOffset);
    PutInfoHeader(file, header);
    if (!padded) {
        file.insert(file.end(), image24.pixels.begin(), image24.pixels.end());
        return file;
    }
    // Reads rows x rowBytes bytes of pixels without checking, so the image must hold at least that
    // many, as a result of ToTwentyFourBits does.
    for (std::size_t row = 0; row < rows; ++row) {
        const auto start = image24.pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        file.insert(file.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
        file.insert(file.end(), paddedRow - rowBytes, 0);
    }
    return file;
}
