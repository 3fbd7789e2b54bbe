/*
 * Chooses the operator's text for a capability by testing its subtype against known codes in a
 * fixed order. Some names are constant, others include the stored width and height when
 * CarriesSize holds, and what matches nothing becomes "Unknown".
 */
#include "FormatNames.h"

#include <cstdio>

namespace {

// The pattern must hold exactly two %d, for width and height; snprintf cuts a result longer than
// 95 characters.
std::string WithSize(const char* pattern, const Capability& capability)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<int>(capability.width),
                  static_cast<int>(capability.height));
    return buffer;
}

bool Is(const Capability& capability, const char* fourCC)
{
    return capability.subtype == MediaSubtype::FromFourCC(fourCC);
}

}  // namespace

std::optional<std::string> FormatDisplayName(const Capability& capability)
{
    const bool sized = capability.CarriesSize();
    // The order of the tests matters: the first match wins.
    if (Is(capability, "F7M3"))
        return "Video (800 x 480)";
    if (Is(capability, "F7M2"))
        return "IR only (640 x 480)";
    if (Is(capability, "F7M0"))
        return sized ? WithSize("IR only (%d x %d)", capability) : "IR only";
    if (Is(capability, "Y160"))
        return sized ? WithSize("IR raw (%d x %d)", capability) : "IR raw";
    if (Is(capability, "Y800"))
        return "Mono video (320 x 240)";
    if (Is(capability, "UYVY") || Is(capability, "YUY2")) {
        if (sized)
            return WithSize("Video (%d x %d)", capability);
        // A video header too short for the size still gets a name; another format type gets none,
        // the one case that returns no text.
        if (capability.formatType == FormatType::VideoInfo)
            return "Video";
        return std::nullopt;
    }
    if (capability.subtype == MediaSubtypeRGB8())
        return "RGB8 (160 x 120)";
    if (Is(capability, "mp4v"))
        return sized ? WithSize("MPEG4 (%d x %d)", capability) : "MPEG4";
    if (Is(capability, "H264"))
        return sized ? WithSize("H.264 (%d x %d)", capability) : "H.264";
    // The major type counts only from here on: H264 in a Stream capability has already been named
    // above.
    if (capability.majorType != MajorType::Stream)
        return "Unknown";
    if (capability.subtype == MediaSubtypeMpeg2Transport())
        return "MPEG-2 Transport Stream";
    return "Unknown";
}
