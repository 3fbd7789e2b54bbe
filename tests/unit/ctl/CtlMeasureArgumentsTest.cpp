// The command line of vexo-ctl measure: regions in the order given, their labels, and every
// bad argument refused with a reason.

#include "CtlMeasureArguments.h"

#include <gtest/gtest.h>

namespace {

TEST(CtlMeasureArguments, RegionsAreTakenInOrderAndLabelledByKind)
{
    std::string error;
    // Regions of different kinds are mixed on purpose, to show that the order given survives and
    // that each kind is numbered by itself.
    const auto parsed = ParseMeasureArguments({"10.77.0.5", "--box", "1,2,30,40", "--spot", "5,6", "--json", "--line",
                                               "0,0,319,239", "--spot-mean", "0,0", "--box", "0,0,1,1",
                                               "--emissivity", "0.1", "--reflected", "-20.5", "--frames", "3"},
                                              error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->address, "10.77.0.5");
    ASSERT_EQ(parsed->regions.size(), 5u);
    // --spot and --spot-mean share one count: the spot at 5,6 is Sp1 and the mean spot at 0,0 is
    // Sp2, though a line stands between them. The second box is likewise Bx2 in fifth place.
    const std::vector<std::string> labels{"Bx1", "Sp1", "Li1", "Sp2", "Bx2"};
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(parsed->regions[i].label, labels[i]);
    // std::get throws if the region holds another shape, which fails the test, so these lines
    // check the kind as well as the numbers.
    const auto& box = std::get<BoxRegion>(parsed->regions[0].shape);
    EXPECT_EQ(box.x, 1);
    EXPECT_EQ(box.y, 2);
    EXPECT_EQ(box.width, 30);
    EXPECT_EQ(box.height, 40);
    EXPECT_FALSE(std::get<SpotRegion>(parsed->regions[1].shape).mean3x3);
    EXPECT_TRUE(std::get<SpotRegion>(parsed->regions[3].shape).mean3x3);
    EXPECT_EQ(std::get<LineRegion>(parsed->regions[2].shape).x2, 319);
    // 0.1 is the lowest emissivity accepted; 0.05 is refused in the test below.
    EXPECT_DOUBLE_EQ(parsed->correction.emissivity, 0.1);
    // Given in degrees Celsius and kept in kelvin: -20.5 + 273.15 = 252.65. The leading minus must
    // not make the value look like an option.
    EXPECT_DOUBLE_EQ(parsed->correction.reflectedKelvin, 252.65);
    EXPECT_TRUE(parsed->correctionGiven);
    EXPECT_EQ(parsed->frames, 3);
    EXPECT_EQ(parsed->seconds, 0);
    EXPECT_TRUE(parsed->json);

    const auto defaults = ParseMeasureArguments({"cam", "--spot", "1,1"}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->correction, EmissivityCorrection{});
    EXPECT_FALSE(defaults->correctionGiven);
    // With neither --frames nor --seconds given, both stay 0.
    EXPECT_EQ(defaults->frames + defaults->seconds, 0);
    EXPECT_TRUE(ParseMeasureArguments({"--help"}, error)->help);
    // Help wins even over a malformed --box that stands before it.
    EXPECT_TRUE(ParseMeasureArguments({"cam", "--box", "x", "--help"}, error)->help);
}

TEST(CtlMeasureArguments, BadCommandLinesSayWhatIsWrong)
{
    // Several cases sit just past a limit: 65536 is one more than 16 bits hold, a box width of 0
    // is one too small, and -273.15 is absolute zero itself, which is refused because the value
    // must lie above it. "0.9x" shows that a number followed by other characters is not taken in
    // part.
    const struct {
        std::vector<std::string> words;
        const char* said;
    } cases[] = {
        {{"--spot", "1,1"}, "address is missing"},
        {{"a", "b", "--spot", "1,1"}, "one address only"},
        {{"cam"}, "no region"},
        {{"cam", "--spot"}, "--spot needs a value"},
        {{"cam", "--spot", "1"}, "--spot needs X,Y"},
        {{"cam", "--spot", "1,2,3"}, "--spot needs X,Y"},
        {{"cam", "--spot", "-1,2"}, "--spot needs X,Y"},
        {{"cam", "--spot", "1,"}, "--spot needs X,Y"},
        {{"cam", "--spot", "1,,2"}, "--spot needs X,Y"},
        {{"cam", "--spot", "65536,0"}, "--spot needs X,Y"},
        {{"cam", "--box", "1,2,0,4"}, "W and H from 1"},
        {{"cam", "--box", "1,2,3"}, "--box needs X,Y,W,H"},
        {{"cam", "--line", "1,2,3,4,5"}, "--line needs X1,Y1,X2,Y2"},
        {{"cam", "--line", "1.5,2,3,4"}, "--line needs X1,Y1,X2,Y2"},
        {{"cam", "--spot", "1,1", "--emissivity", "0.05"}, "from 0.10 to 1.00"},
        {{"cam", "--spot", "1,1", "--emissivity", "1.5"}, "from 0.10 to 1.00"},
        {{"cam", "--spot", "1,1", "--emissivity", "nan"}, "from 0.10 to 1.00"},
        {{"cam", "--spot", "1,1", "--emissivity", "0.9x"}, "from 0.10 to 1.00"},
        {{"cam", "--spot", "1,1", "--reflected", "-273.15"}, "above -273.15"},
        {{"cam", "--spot", "1,1", "--seconds", "0"}, "--seconds needs a number"},
        {{"cam", "--spot", "1,1", "--frames", "many"}, "--frames needs a number"},
        {{"cam", "--spot", "1,1", "--frames", "2", "--seconds", "2"}, "exclude each other"},
        {{"cam", "--spot", "1,1", "--colour"}, "unknown option --colour"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each case is judged by its own message.
        std::string error;
        EXPECT_FALSE(ParseMeasureArguments(c.words, error)) << c.said;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.said << ": " << error;
    }
}

}  // namespace
