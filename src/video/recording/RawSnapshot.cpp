/*
 * Turns a frame of 16-bit counts into the bytes of a PNG held in memory, and reads such bytes
 * back. The writer copies the counts into a greyscale image and attaches the scale and any
 * correction as text entries. The two readers each decode the whole file through the same helper:
 * one takes the counts and the scale, the other only the correction, so a caller that wants both
 * passes the same bytes to both. Writer and readers share the text keys and wording, so changing
 * either makes files already saved lose their scale or correction on reading.
 */
#include "RawSnapshot.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

namespace {

// Qt's PNG compression on its 0..100 scale, 20 being zlib's level 1. The low bits of 16-bit counts
// are mostly sensor noise that no level compresses: on a 640 x 480 thermal frame level 1 takes
// about a seventh of the time of Qt's default level (about 10 ms against 70) for a file about 8%
// larger.
constexpr int kPngCompression = 20;

QImage ReadPng(const std::vector<std::uint8_t>& file)
{
    QByteArray bytes(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> RawSnapshotPng(const RawFrame& frame,
                                                        const std::optional<EmissivityCorrection>& given)
{
    const std::optional<EmissivityCorrection>& correction = given ? given : frame.correction;
    // The row copies below trust this check: a 640 x 480 frame must hold exactly 307200 counts,
    // else they would read past the vector or shift the rows.
    if (frame.IsEmpty() || frame.counts.size() != static_cast<std::size_t>(frame.width) * frame.height)
        return std::nullopt;
    QImage image(frame.width, frame.height, QImage::Format_Grayscale16);
    // Copied row by row because QImage pads each scan line to a multiple of four bytes: a row 5
    // pixels wide is 10 bytes of counts but 12 in the image.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), frame.counts.data() + static_cast<std::size_t>(y) * frame.width,
                    sizeof(std::uint16_t) * static_cast<std::size_t>(frame.width));
    image.setText(QString::fromLatin1(kRawSnapshotScaleKey), QString::fromStdString(ScaleDescription(frame.scale)));
    if (correction) {
        // QString::number writes a decimal point whatever the user's locale.
        image.setText(QString::fromLatin1(kRawSnapshotEmissivityKey), QString::number(correction->emissivity, 'f', 2));
        // ReadRawSnapshotCorrection insists on the " K" ending and cuts it off again. Two decimals
        // are kept, so an emissivity of 0.954 is read back as 0.95.
        image.setText(QString::fromLatin1(kRawSnapshotReflectedKey),
                      QString::number(correction->reflectedKelvin, 'f', 2) + QStringLiteral(" K"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(kPngCompression);
    if (!writer.write(image))
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<RawFrame> ReadRawSnapshotPng(const std::vector<std::uint8_t>& file)
{
    const QImage image = ReadPng(file);
    // An 8-bit or colour PNG is refused rather than converted, since its pixels would not be
    // counts.
    if (image.isNull() || image.format() != QImage::Format_Grayscale16)
        return std::nullopt;
    RawFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.counts.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(frame.counts.data() + static_cast<std::size_t>(y) * frame.width, image.constScanLine(y),
                    sizeof(std::uint16_t) * static_cast<std::size_t>(frame.width));
    const std::string scale = image.text(QString::fromLatin1(kRawSnapshotScaleKey)).toStdString();
    // A text that matches neither description, or none at all, leaves the frame with its default
    // scale.
    for (TemperatureScale candidate : {TemperatureScale::DeciKelvin, TemperatureScale::CentiKelvin})
        if (scale == ScaleDescription(candidate))
            frame.scale = candidate;
    return frame;
}

std::optional<EmissivityCorrection> ReadRawSnapshotCorrection(const std::vector<std::uint8_t>& file)
{
    const QImage image = ReadPng(file);
    // A file that failed to decode gives a null image without texts, so it ends at the check below
    // as one without a correction does.
    const QString emissivity = image.text(QString::fromLatin1(kRawSnapshotEmissivityKey));
    QString reflected = image.text(QString::fromLatin1(kRawSnapshotReflectedKey));
    if (emissivity.isEmpty() || !reflected.endsWith(QStringLiteral(" K")))
        return std::nullopt;
    reflected.chop(2);
    bool emissivityRead = false;
    bool reflectedRead = false;
    const EmissivityCorrection correction{emissivity.toDouble(&emissivityRead), reflected.toDouble(&reflectedRead)};
    if (!emissivityRead || !reflectedRead || !IsValidCorrection(correction))
        return std::nullopt;
    return correction;
}
