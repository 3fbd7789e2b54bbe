// The emissivity correction against values worked out by hand:
//   T_obj = ((T^4 - (1 - e) * T_refl^4) / e)^(1/4)

#include "EmissivityCorrection.h"

#include <gtest/gtest.h>

namespace {

TEST(EmissivityCorrection, MatchesHandComputedValues)
{
    const struct {
        const char* name;
        double apparent;
        EmissivityCorrection correction;
        double expected;
    } cases[] = {
        // e = 1: the reading is the object temperature, whatever the surroundings.
        {"black body", 300.0, {1.0, 273.15}, 300.0},
        {"black body, hot surroundings", 250.0, {1.0, 400.0}, 250.0},
        // 300^4 = 8.1e9; 273.15^4 = 5.56679e9; (8.1e9 - 0.5 * 5.56679e9) / 0.5 = 1.063321e10;
        // its fourth root is 321.119 K: a colder reflection makes the object hotter than read.
        {"e 0.5, colder reflection", 300.0, {0.5, 273.15}, 321.119},
        // 310^4 = 9.23521e9; 293.15^4 = 7.38515e9; (9.23521e9 - 0.05 * 7.38515e9) / 0.95
        // = 9.33258e9; fourth root 310.814 K.
        {"e 0.95, room", 310.0, {0.95, 293.15}, 310.814},
        // 280^4 = 6.14656e9; (6.14656e9 - 0.5 * 7.38515e9) / 0.5 = 4.90797e9; 264.683 K: a warmer
        // reflection makes the object colder than read.
        {"e 0.5, warmer reflection", 280.0, {0.5, 293.15}, 264.683},
        // Reading as warm as the surroundings: the object is at that temperature, for any e.
        {"reading equal to the reflection", 293.15, {0.1, 293.15}, 293.15},
    };
    for (const auto& c : cases) {
        const auto corrected = CorrectedKelvin(c.apparent, c.correction);
        ASSERT_TRUE(corrected) << c.name;
        EXPECT_NEAR(*corrected, c.expected, 0.001) << c.name;
    }
}

TEST(EmissivityCorrection, ReadingColderThanTheReflectionAloneIsBelowRange)
{
    // e = 0.5 at 20 °C: the reflection alone reads 0.5^(1/4) * 293.15 = 246.509 K.
    const EmissivityCorrection correction{0.5, 293.15};
    EXPECT_FALSE(CorrectedKelvin(240.0, correction));
    EXPECT_FALSE(CorrectedKelvin(0.0, correction));
    const auto justAbove = CorrectedKelvin(246.6, correction);
    ASSERT_TRUE(justAbove);
    EXPECT_GT(*justAbove, 0);
    EXPECT_LT(*justAbove, 100);  // a real answer, though a steep one this close to the edge
    // The same reading is no problem at e = 1.
    EXPECT_TRUE(CorrectedKelvin(240.0, {1.0, 293.15}));
}

TEST(EmissivityCorrection, AcceptsEmissivityFromOneTenthToOne)
{
    const struct {
        EmissivityCorrection correction;
        bool valid;
    } cases[] = {
        {{0.10, 293.15}, true},  {{1.00, 293.15}, true},  {{0.5, 1.0}, true},
        {{0.09, 293.15}, false}, {{1.01, 293.15}, false}, {{0.0, 293.15}, false},
        {{0.5, 0.0}, false},     {{0.5, -10.0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidCorrection(c.correction), c.valid) << c.correction.emissivity << " " << c.correction.reflectedKelvin;
    EXPECT_EQ(CorrectionText({0.95, 293.15}), "emissivity 0.95, reflected 20.0 \u00B0C");
}

}  // namespace
