#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// The simulator's synthetic thermal scene: a warm blob moving over a cool gradient, a frame
// counter at the bottom left, and the moment the frame was made stamped in the top rows.
//
// Stamp: kStampBits blocks of kStampBlock x kStampBlock pixels across the top of the frame,
// white for 1, black for 0: 32 bits of the steady-clock time in milliseconds (lowest bit first)
// and an 8-bit check (the inverted sum of the four time bytes). Readers sample block centres,
// so the stamp survives compression and scaling by whole factors.
namespace thermal_scene {

// The scene's size; the media scale it to theirs (IR raw: half of it).
inline constexpr int kSceneWidth = 640;
inline constexpr int kSceneHeight = 480;

inline constexpr int kStampBits = 40;
inline constexpr int kStampBlock = 16;

// Draws frame number frameNumber into an 8-bit luminance image. With stillBlob the warm blob
// stays where it is in the first frame instead of circling, so that it can be measured.
// variant: 0 is the camera's own scene; every other number is another camera's view of another
// place (another background level and gradient, the blob circling elsewhere, the other way
// round), so that several simulated cameras show pictures told apart at a glance. The stamp
// and the counter are the same in every variant.
void Render(std::uint8_t* luma, int width, int height, int stride, std::uint64_t frameNumber,
            std::uint32_t stampMs, bool stillBlob = false, int variant = 0);

// Where the still blob's centre lies in a scene of width x height, and the luminance there.
struct BlobCentre {
    int x = 0;
    int y = 0;
    int luma = 0;
};
BlobCentre StillBlobCentre(int width, int height, int variant = 0);

// Reads the stamp of a shown frame: pixel(x, y) gives the luminance at a pixel of a frame of
// width x height; the frame may be the scene scaled by any factor.
template <typename PixelReader>
std::optional<std::uint32_t> ReadStamp(int width, int height, int sceneWidth, PixelReader pixel);

// The temperature the scene's luminance stands for on the IR raw stream once the camera's
// temperature table is active: 15 degrees Celsius at black to 40 at white, linearly.
inline constexpr double kBlackKelvin = 288.15;
inline constexpr double kWhiteKelvin = 313.15;
inline double LumaKelvin(int luma)
{
    return kBlackKelvin + (kWhiteKelvin - kBlackKelvin) * luma / 255.0;
}

// Milliseconds of the steady clock (the same clock in every process of the machine).
std::uint32_t SteadyMilliseconds();
// The same clock at moment.
std::uint32_t SteadyMilliseconds(std::chrono::steady_clock::time_point moment);

}  // namespace thermal_scene

#include "ThermalSceneStamp.inl"
