// The lossless snapshot of IR raw frames: every count and the temperature scale read back equal.

#include "RawSnapshot.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

RawFrame Frame(int width, int height, TemperatureScale scale)
{
    RawFrame frame{width, height, {}, scale};
    frame.counts.resize(static_cast<std::size_t>(width) * height);
    // The cast keeps the low 16 bits, so neighbouring counts differ widely: index 5 gives 68910,
    // stored as 3374. Swapped bytes, shifted pixels or a reduced depth would therefore show up in
    // the comparison.
    for (std::size_t i = 0; i < frame.counts.size(); ++i)
        frame.counts[i] = static_cast<std::uint16_t>(i * 7919 + 29315);
    frame.counts.front() = 0;
    // Both ends of the 16-bit range have to survive. In a frame of one pixel, first and last are
    // the same element and 65535 remains.
    frame.counts.back() = 65535;
    return frame;
}

TEST(RawSnapshot, ReadsBackEqualToTheFrame)
{
    // QImage aligns its rows to four bytes. A row of 321 counts takes 642 bytes and is padded to
    // 644, so copying the pixels as one block would shift the rows after the first.
    const RawFrame frames[] = {
        Frame(320, 240, TemperatureScale::CentiKelvin),
        Frame(321, 3, TemperatureScale::DeciKelvin),  // odd width: no padding may creep in
        Frame(1, 1, TemperatureScale::Signal),
    };
    for (const RawFrame& frame : frames) {
        const auto file = RawSnapshotPng(frame);
        ASSERT_TRUE(file) << frame.width;
        const auto read = ReadRawSnapshotPng(*file);
        ASSERT_TRUE(read) << frame.width;
        EXPECT_EQ(read->width, frame.width);
        EXPECT_EQ(read->height, frame.height);
        EXPECT_EQ(read->scale, frame.scale) << frame.width;
        EXPECT_TRUE(read->counts == frame.counts) << frame.width;
    }
}

TEST(RawSnapshot, RecordsTheEmissivityCorrectionInForce)
{
    const RawFrame frame = Frame(8, 6, TemperatureScale::CentiKelvin);
    const auto plain = RawSnapshotPng(frame);
    const auto corrected = RawSnapshotPng(frame, EmissivityCorrection{0.95, 296.15});
    ASSERT_TRUE(plain && corrected);
    // A file written without a correction must report none, rather than default values.
    EXPECT_FALSE(ReadRawSnapshotCorrection(*plain));
    const auto recorded = ReadRawSnapshotCorrection(*corrected);
    ASSERT_TRUE(recorded);
    EXPECT_DOUBLE_EQ(recorded->emissivity, 0.95);
    EXPECT_DOUBLE_EQ(recorded->reflectedKelvin, 296.15);
    // The text as a reader of the file sees it, and the counts and scale as before.
    QImage image;
    ASSERT_TRUE(image.loadFromData(corrected->data(), static_cast<int>(corrected->size()), "PNG"));
    EXPECT_EQ(image.text(QString::fromLatin1(kRawSnapshotEmissivityKey)), QStringLiteral("0.95"));
    EXPECT_EQ(image.text(QString::fromLatin1(kRawSnapshotReflectedKey)), QStringLiteral("296.15 K"));
    // The correction is only noted beside the counts and not applied to them, so they still equal
    // those of the frame.
    const auto read = ReadRawSnapshotPng(*corrected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scale, TemperatureScale::CentiKelvin);
    EXPECT_TRUE(read->counts == frame.counts);
}

TEST(RawSnapshot, NothingToWriteOrRead)
{
    EXPECT_FALSE(RawSnapshotPng(RawFrame{}));
    EXPECT_FALSE(ReadRawSnapshotPng({}));
    // Bytes that are no PNG must give an empty result, as must no bytes at all.
    EXPECT_FALSE(ReadRawSnapshotPng({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    // An 8-bit picture is not a frame of counts.
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(7);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before the image can be saved into it.
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "png");
    // This is a valid PNG that decodes without trouble, so it must be turned down for its pixel
    // format.
    EXPECT_FALSE(ReadRawSnapshotPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

}  // namespace
