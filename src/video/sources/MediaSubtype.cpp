/*
 * Builds and reads 16-byte media subtype identifiers. FromFourCC puts the code in the first four
 * bytes and a fixed tail in the other twelve; FourCC accepts an identifier only with that tail and
 * so reverses it. The two identifiers without a code are assembled by FromFields.
 */
#include "MediaSubtype.h"

namespace {

constexpr std::array<std::uint8_t, 12> kFourCCTail = {
    0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Builds an identifier from its textual fields, stored as the platform stores them: the first
// three fields little-endian, the last eight bytes as written.
MediaSubtype FromFields(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                        std::array<std::uint8_t, 8> data4)
{
    MediaSubtype id;
    // Lowest byte first: 0xe436eb7a is stored as 7a eb 36 e4.
    for (int i = 0; i < 4; ++i)
        id.bytes[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
    id.bytes[4] = static_cast<std::uint8_t>(data2);
    id.bytes[5] = static_cast<std::uint8_t>(data2 >> 8);
    id.bytes[6] = static_cast<std::uint8_t>(data3);
    id.bytes[7] = static_cast<std::uint8_t>(data3 >> 8);
    for (int i = 0; i < 8; ++i)
        id.bytes[8 + i] = data4[i];
    return id;
}

}  // namespace

MediaSubtype MediaSubtype::FromFourCC(std::string_view fourCC)
{
    MediaSubtype id;
    // Characters past the fourth are ignored, and a shorter code leaves zero bytes, which FourCC
    // later returns as part of its four characters.
    for (std::size_t i = 0; i < 4 && i < fourCC.size(); ++i)
        id.bytes[i] = static_cast<std::uint8_t>(fourCC[i]);
    for (std::size_t i = 0; i < kFourCCTail.size(); ++i)
        id.bytes[4 + i] = kFourCCTail[i];
    return id;
}

std::string MediaSubtype::FourCC() const
{
    for (std::size_t i = 0; i < kFourCCTail.size(); ++i)
        if (bytes[4 + i] != kFourCCTail[i])
            return {};
    return std::string(bytes.begin(), bytes.begin() + 4);
}

bool MediaSubtype::IsNull() const
{
    for (auto b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Its last twelve bytes differ from the four-character tail, so FourCC returns an empty string for
// it.
MediaSubtype MediaSubtypeRGB8()
{
    return FromFields(0xe436eb7a, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70});
}

MediaSubtype MediaSubtypeMpeg2Transport()
{
    return FromFields(0xe06d8023, 0xdb46, 0x11cf, {0xb4, 0xd1, 0x00, 0x80, 0x5f, 0x6c, 0xbb, 0xea});
}
