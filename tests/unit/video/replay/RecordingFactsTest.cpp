// The facts block of a recording: what is written reads back the same, and blocks that are not
// ours, or hold values out of range, are refused rather than half read.
#include "RecordingFacts.h"

#include <gtest/gtest.h>

namespace {

RecordingFacts FullFacts()
{
    RecordingFacts facts;
    facts.scale = TemperatureScale::CentiKelvin;
    facts.productName = "VEXO T640";
    facts.serial = "40012";
    facts.address = "10.77.0.2";
    facts.correction = EmissivityCorrection{0.95, 296.15};
    facts.startUtcMs = 1765827025123;
    return facts;
}

TEST(RecordingFacts, WhatIsWrittenReadsBackTheSame)
{
    // Parameters at the edges of their range, and values no operator types, read back exactly.
    RecordingFacts tinyReflected = FullFacts();
    tinyReflected.correction = EmissivityCorrection{0.1, 0.0001};
    RecordingFacts hugeReflected = FullFacts();
    hugeReflected.correction = EmissivityCorrection{1.0, 1e300};
    RecordingFacts oddEmissivity = FullFacts();
    oddEmissivity.correction = EmissivityCorrection{0.123456789, 293.15};
    for (const RecordingFacts& facts :
         {FullFacts(), RecordingFacts{}, tinyReflected, hugeReflected, oddEmissivity}) {
        const std::optional<RecordingFacts> read = ParseRecordingFacts(RecordingFactsText(facts));
        ASSERT_TRUE(read) << RecordingFactsText(facts);
        EXPECT_EQ(*read, facts) << RecordingFactsText(facts);
    }
}

TEST(RecordingFacts, CameraTextsCannotForgeAKeyOfTheirOwn)
{
    RecordingFacts facts = FullFacts();
    facts.productName = "T640\nscale=signal";
    const std::optional<RecordingFacts> read = ParseRecordingFacts(RecordingFactsText(facts));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scale, TemperatureScale::CentiKelvin);
    EXPECT_EQ(read->productName, "T640 scale=signal");
}

TEST(RecordingFacts, BlocksThatAreNotFactsAreRefused)
{
    const std::string header = "vexo-recording-facts 1\n";
    struct Case {
        const char* name;
        std::string block;
    };
    const Case cases[] = {
        {"empty", ""},
        {"another header", "vexo-recording-facts 2\nscale=signal\n"},
        {"header run on", "vexo-recording-facts 1x\n"},
        {"line without equals", header + "scale\n"},
        {"unknown scale", header + "scale=0.5 K\n"},
        {"emissivity alone", header + "emissivity=0.9\n"},
        {"emissivity out of range", header + "emissivity=1.5\nreflected-kelvin=293\n"},
        {"reflected below 0 K", header + "emissivity=0.9\nreflected-kelvin=-3\n"},
        {"not a number", header + "emissivity=nan\nreflected-kelvin=293\n"},
        {"negative start", header + "start-utc-ms=-5\n"},
        {"start with trailing text", header + "start-utc-ms=5ms\n"},
        {"too long", header + "product=" + std::string(5000, 'x') + "\n"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseRecordingFacts(c.block)) << c.name;
    // Keys of later versions are passed over; a block of the header alone is the plain signal.
    EXPECT_TRUE(ParseRecordingFacts(header + "lens=25 mm\nscale=0.1 K\n"));
    EXPECT_EQ(ParseRecordingFacts("vexo-recording-facts 1")->scale, TemperatureScale::Signal);
}

}  // namespace
