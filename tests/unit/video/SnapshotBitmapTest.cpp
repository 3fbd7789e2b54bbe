// The snapshot bitmap: the renderer's image said as 24 bits, and the file written from it,
// checked byte for byte.

#include "SnapshotBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pixels numbered 0x10, 0x11, ... so that every byte of the output can be traced to its place.
std::vector<std::uint8_t> Counting(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(0x10 + i);
    return bytes;
}

DeliveredImage Image(std::int32_t width, std::int32_t height, std::uint16_t bits)
{
    DeliveredImage image;
    image.header.width = width;
    image.header.height = height;
    image.header.bitCount = bits;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(std::abs(height));
    image.header.sizeImage = static_cast<std::uint32_t>(pixels * bits / 8);
    image.pixels = Counting(pixels * bits / 8);
    return image;
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

TEST(SnapshotBitmap, ThirtyTwoBitImageLosesTheFourthByteOfEveryPixel)
{
    const auto converted = ToTwentyFourBits(Image(2, 1, 32));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->header.bitCount, 24);
    EXPECT_EQ(converted->header.sizeImage, 6u);
    EXPECT_EQ(converted->pixels, (std::vector<std::uint8_t>{0x10, 0x11, 0x12, 0x14, 0x15, 0x16}));
}

TEST(SnapshotBitmap, OnlyTwentyFourAndThirtyTwoBitsWithAllTheirPixelsConvert)
{
    EXPECT_TRUE(ToTwentyFourBits(Image(3, 2, 24)));
    EXPECT_FALSE(ToTwentyFourBits(Image(3, 2, 16)));
    DeliveredImage short32 = Image(3, 2, 32);
    short32.pixels.pop_back();
    EXPECT_FALSE(ToTwentyFourBits(short32));
}

// The file of each image: sizes in both headers, the height as delivered, and where each row's
// bytes land (padding bytes zero).
struct FileCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bits;
    std::uint32_t fileSize;
    std::uint32_t imageSize;
    std::size_t rowStride;  // bytes of one row in the file
};

class SnapshotFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SnapshotFile, HeadersAndRowsAreExact)
{
    const FileCase& c = GetParam();
    const auto image = ToTwentyFourBits(Image(c.width, c.height, c.bits));
    ASSERT_TRUE(image);
    const std::vector<std::uint8_t> file = SnapshotFileBytes(*image);

    ASSERT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Read32(file, 2), c.fileSize);
    EXPECT_EQ(Read32(file, 6), 0u);  // both reserved words
    EXPECT_EQ(Read32(file, 10), 54u);
    EXPECT_EQ(Read32(file, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Read32(file, 18)), c.width);
    EXPECT_EQ(static_cast<std::int32_t>(Read32(file, 22)), c.height);
    EXPECT_EQ(file[26] | file[27] << 8, 1);   // planes
    EXPECT_EQ(file[28] | file[29] << 8, 24);  // bits
    EXPECT_EQ(Read32(file, 30), 0u);          // uncompressed
    EXPECT_EQ(Read32(file, 34), c.imageSize);

    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 3;
    for (std::size_t row = 0; row < static_cast<std::size_t>(std::abs(c.height)); ++row) {
        const std::size_t at = 54 + row * c.rowStride;
        for (std::size_t i = 0; i < rowBytes; ++i)
            ASSERT_EQ(file[at + i], image->pixels[row * rowBytes + i]) << "row " << row << " byte " << i;
        for (std::size_t i = rowBytes; i < c.rowStride; ++i)
            ASSERT_EQ(file[at + i], 0) << "padding of row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, SnapshotFile,
    ::testing::Values(
        // 640 x 480 at 32 bits: 921 654 bytes, the header says 24 bits and 921 600.
        FileCase{"Vga32", 640, 480, 32, 921654, 921600, 1920},
        FileCase{"Vga24", 640, 480, 24, 921654, 921600, 1920},
        FileCase{"TopDown32", 4, -3, 32, 54 + 36, 36, 12},
        // Odd widths: rows padded to four bytes, both sizes count the padding.
        FileCase{"Odd32", 3, 2, 32, 54 + 24, 24, 12},
        FileCase{"Odd24TopDown", 5, -2, 24, 54 + 32, 32, 16},
        FileCase{"OnePixel", 1, 1, 32, 54 + 4, 4, 4}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
