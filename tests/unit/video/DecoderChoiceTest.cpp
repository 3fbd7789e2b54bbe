/*
 * Checks the order in which H.264 decoders are tried. IsHardwareDecoder judges a candidate by its
 * klass string; DecoderTrialOrder keeps the hardware ones, sorts them by rank and then by name,
 * and puts the given software decoder at the end. That last entry does not depend on the
 * candidates, so the list is never empty in these cases.
 */
#include "DecoderChoice.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

constexpr const char* kSoftware = "avdec_h264";
// The fields are the factory name, its klass and its rank.
const DecoderCandidate kLibav{"avdec_h264", "Codec/Decoder/Video", 256};
const DecoderCandidate kOpenH264{"openh264dec", "Decoder/Video", 64};
const DecoderCandidate kVa{"vah264dec", "Codec/Decoder/Video/Hardware", 0};
const DecoderCandidate kVaapi{"vaapih264dec", "Codec/Decoder/Video/Hardware", 256};
const DecoderCandidate kV4l2{"v4l2slh264dec", "Codec/Decoder/Video/Hardware", 257};
const DecoderCandidate kNvidia{"nvh264dec", "Codec/Decoder/Video/Hardware", 257};
// "Hardware" as part of a word is no hardware part of the klass.
const DecoderCandidate kLookalike{"hardwaresimdec", "Codec/Decoder/Video/HardwareLike", 512};

TEST(DecoderChoice, HardwareByRankThenNameAndTheSoftwareDecoderLast)
{
    // In the row with four candidates the ranks are 257, 256 and 0, with the software decoder
    // behind them although its own rank is 256. Rank 0 puts a hardware decoder last among its kind
    // but does not exclude it.
    const struct {
        const char* label;
        std::vector<DecoderCandidate> candidates;
        bool hardwareAllowed;
        Names expected;
    } cases[] = {
        {"no hardware offered", {kLibav, kOpenH264}, true, {kSoftware}},
        {"nothing offered at all (the software decoder is tried all the same)", {}, true, {kSoftware}},
        {"one hardware decoder, even of rank none", {kLibav, kVa}, true, {"vah264dec", kSoftware}},
        {"higher rank first", {kVa, kVaapi, kLibav, kV4l2}, true,
         {"v4l2slh264dec", "vaapih264dec", "vah264dec", kSoftware}},
        {"equal ranks by name, whatever the registry's order", {kV4l2, kNvidia}, true,
         {"nvh264dec", "v4l2slh264dec", kSoftware}},
        {"a factory listed twice is tried once", {kVa, kVa}, true, {"vah264dec", kSoftware}},
        {"other software decoders are never tried", {kOpenH264, kLookalike}, true, {kSoftware}},
        {"hardware switched off", {kVaapi, kV4l2, kLibav}, false, {kSoftware}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecoderTrialOrder(c.candidates, kSoftware, c.hardwareAllowed), c.expected) << c.label;
}

TEST(DecoderChoice, HardwareIsOnePartOfTheKlass)
{
    // The position of the part does not matter, but it has to match a whole section between
    // slashes.
    EXPECT_TRUE(IsHardwareDecoder("Codec/Decoder/Video/Hardware"));
    EXPECT_TRUE(IsHardwareDecoder("Hardware/Codec/Decoder/Video"));
    EXPECT_FALSE(IsHardwareDecoder("Codec/Decoder/Video"));
    EXPECT_FALSE(IsHardwareDecoder("Codec/Decoder/Video/HardwareLike"));
    EXPECT_FALSE(IsHardwareDecoder(""));
}

}  // namespace
