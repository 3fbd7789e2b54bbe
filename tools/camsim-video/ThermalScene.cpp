#include "ThermalScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace thermal_scene {
namespace {

// 3 x 5 digit glyphs, one row per 3 bits (top row first).
constexpr std::uint16_t kDigits[10] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111};

void FillBlock(std::uint8_t* luma, int stride, int x0, int y0, int w, int h, std::uint8_t value)
{
    for (int y = y0; y < y0 + h; ++y)
        std::memset(luma + y * stride + x0, value, static_cast<std::size_t>(w));
}

void DrawCounter(std::uint8_t* luma, int width, int height, int stride, std::uint64_t frameNumber)
{
    const std::string text = std::to_string(frameNumber);
    const int cell = std::max(2, height / 120);
    const int top = height - 7 * cell;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint16_t glyph = kDigits[text[i] - '0'];
        const int left = cell + static_cast<int>(i) * 4 * cell;
        if (left + 3 * cell > width)
            break;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (glyph & (1u << (14 - row * 3 - column)))
                    FillBlock(luma, stride, left + column * cell, top + row * cell, cell, cell, 255);
    }
}

void DrawStamp(std::uint8_t* luma, int width, int stride, std::uint32_t stampMs)
{
    const auto sum = static_cast<std::uint8_t>((stampMs & 0xff) + ((stampMs >> 8) & 0xff) +
                                               ((stampMs >> 16) & 0xff) + (stampMs >> 24));
    const std::uint64_t bits = stampMs | (std::uint64_t{static_cast<std::uint8_t>(~sum)} << 32);
    for (int bit = 0; bit < kStampBits && (bit + 1) * kStampBlock <= width; ++bit)
        FillBlock(luma, stride, bit * kStampBlock, 0, kStampBlock, kStampBlock, (bits >> bit) & 1 ? 255 : 0);
}

}  // namespace

namespace {

constexpr double kBlobWarmth = 160.0;

// What tells one variant of the scene from another. Variant 0 is the original scene.
struct SceneLook {
    int backgroundBase = 30;     // luminance at the dark end of the gradient
    bool darkAtBottom = false;   // the gradient's direction (variant 0: darker at the top)
    double centreX = 0.5;        // the centre the blob circles, as parts of the frame
    double centreY = 0.5;
    double radiusX = 0.3;        // the circle's half axes, as parts of the frame
    double radiusY = 0.25;
    double phase = 0;            // where the blob stands at frame 0, radians
    int direction = 1;           // 1 the way of variant 0, -1 the other way round
};

SceneLook LookOf(int variant)
{
    if (variant == 0)
        return {};
    // The golden angle spreads the places of any number of variants over the frame.
    constexpr double kGoldenAngle = 2.39996;
    SceneLook look;
    look.backgroundBase = 30 + 25 * (1 + (variant - 1) % 3);
    look.darkAtBottom = variant % 2 == 1;
    look.centreX = 0.5 + 0.12 * std::cos(variant * kGoldenAngle);
    look.centreY = 0.5 + 0.1 * std::sin(variant * kGoldenAngle);
    look.radiusX = 0.26 - 0.04 * (variant % 3);
    look.radiusY = 0.2 - 0.03 * (variant % 3);
    look.phase = variant * kGoldenAngle;
    look.direction = variant % 2 == 1 ? -1 : 1;
    return look;
}

// The cool gradient over 60 levels of luminance.
int BackgroundLuma(int y, int height, const SceneLook& look)
{
    const int fromDark = look.darkAtBottom ? height - y : y;
    return static_cast<int>(look.backgroundBase + 60.0 * fromDark / height);
}

// The blob circles its centre once every 4 seconds at 30 frames per second.
void BlobPosition(int width, int height, std::uint64_t frameNumber, const SceneLook& look, double& x, double& y)
{
    const double angle = look.phase + look.direction * static_cast<double>(frameNumber % 120) * (2 * M_PI / 120);
    x = width * (look.centreX + look.radiusX * std::cos(angle));
    y = height * (look.centreY + look.radiusY * std::sin(angle));
}

}  // namespace

BlobCentre StillBlobCentre(int width, int height, int variant)
{
    const SceneLook look = LookOf(variant);
    double x = 0;
    double y = 0;
    BlobPosition(width, height, 0, look, x, y);
    BlobCentre centre{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), 0};
    centre.luma = static_cast<int>(std::min(255.0, BackgroundLuma(centre.y, height, look) + kBlobWarmth));
    return centre;
}

void Render(std::uint8_t* luma, int width, int height, int stride, std::uint64_t frameNumber,
            std::uint32_t stampMs, bool stillBlob, int variant)
{
    const SceneLook look = LookOf(variant);
    double blobX = 0;
    double blobY = 0;
    BlobPosition(width, height, stillBlob ? 0 : frameNumber, look, blobX, blobY);
    const double radius = height / 8.0;
    const double spread = 2 * radius * radius;
    for (int y = 0; y < height; ++y)
        std::memset(luma + y * stride, BackgroundLuma(y, height, look), static_cast<std::size_t>(width));
    // The blob is only drawn where it is warmer than the background can be told apart from.
    const int x0 = std::max(0, static_cast<int>(blobX - 3 * radius));
    const int x1 = std::min(width, static_cast<int>(blobX + 3 * radius));
    const int y0 = std::max(0, static_cast<int>(blobY - 3 * radius));
    const int y1 = std::min(height, static_cast<int>(blobY + 3 * radius));
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = luma + y * stride;
        const double dy = y - blobY;
        for (int x = x0; x < x1; ++x) {
            const double dx = x - blobX;
            const double warm = kBlobWarmth * std::exp(-(dx * dx + dy * dy) / spread);
            row[x] = static_cast<std::uint8_t>(std::min(255.0, row[x] + warm));
        }
    }
    DrawCounter(luma, width, height, stride, frameNumber);
    DrawStamp(luma, width, stride, stampMs);
}

std::uint32_t SteadyMilliseconds()
{
    return SteadyMilliseconds(std::chrono::steady_clock::now());
}

std::uint32_t SteadyMilliseconds(std::chrono::steady_clock::time_point moment)
{
    const auto sinceEpoch = moment.time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

}  // namespace thermal_scene
