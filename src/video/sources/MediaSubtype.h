#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A 16-byte media subtype identifier. Those named by four characters are the standard
// identifiers built from a four-character code: the code's bytes as the first 32-bit field,
// followed by -0000-0010-8000-00AA00389B71.
struct MediaSubtype {
    std::array<std::uint8_t, 16> bytes{};

    static MediaSubtype FromFourCC(std::string_view fourCC);
    // The four-character code, when the identifier is one of the standard ones; else "".
    std::string FourCC() const;
    bool IsNull() const;

    friend bool operator==(const MediaSubtype&, const MediaSubtype&) = default;
};

// Subtypes that are not named by a four-character code.
MediaSubtype MediaSubtypeRGB8();
MediaSubtype MediaSubtypeMpeg2Transport();
