#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Rectangle of the camera's measurement box in pixels of the camera's video.
struct MeasurementBox {
    std::int32_t left = 106;
    std::int32_t top = 80;
    std::int32_t right = 160;
    std::int32_t bottom = 120;
    friend bool operator==(const MeasurementBox&, const MeasurementBox&) = default;
};

// Reads one integer resource of the current camera: none when no answer comes back.
using IntResourceReader = std::function<std::optional<std::int32_t>(const std::string& path)>;

// The camera's first measurement box, read through reader; none when the camera says the box
// is inactive. Unanswered values keep the defaults.
std::optional<MeasurementBox> ReadMeasurementBox(const IntResourceReader& reader);

// Where the overlay goes, in video-relative coordinates (0.0 to 1.0) of a width x height video.
struct RelativeRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};
std::optional<RelativeRect> OverlayRectangle(const MeasurementBox& box, std::int32_t videoWidth,
                                             std::int32_t videoHeight);
