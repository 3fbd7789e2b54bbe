// Region labels: a prefix by kind and the lowest number the kind has free.

#include "RegionLabels.h"

#include <gtest/gtest.h>

namespace {

// Numbers run separately for each kind, so the second box becomes Bx2 although a spot was added
// between the two.
TEST(RegionLabels, NumberEachKindFromOneInTheOrderAdded)
{
    EXPECT_EQ(LabelsInOrder({RegionKind::Box, RegionKind::Spot, RegionKind::Box, RegionKind::Line, RegionKind::Spot}),
              (std::vector<std::string>{"Bx1", "Sp1", "Bx2", "Li1", "Sp2"}));
    EXPECT_TRUE(LabelsInOrder({}).empty());
}

TEST(RegionLabels, NewRegionTakesTheLowestFreeNumberOfItsKind)
{
    // Only a label made of the kind's prefix and a whole number from 1 up occupies a number. Sp1
    // and Sp3 leave 2 free, while "Sp0", "Sp1a" and "Sp-1" occupy nothing, so 1 is still free.
    const struct {
        const char* name;
        RegionKind kind;
        std::vector<std::string> inUse;
        int expected;
    } cases[] = {
        {"none in use", RegionKind::Spot, {}, 1},
        {"a gap after removal", RegionKind::Spot, {"Sp1", "Sp3"}, 2},
        {"other kinds do not count", RegionKind::Line, {"Sp1", "Bx1", "Bx2"}, 1},
        {"out of order", RegionKind::Box, {"Bx2", "Bx1", "Bx4"}, 3},
        {"beyond ten", RegionKind::Spot,
         {"Sp1", "Sp2", "Sp3", "Sp4", "Sp5", "Sp6", "Sp7", "Sp8", "Sp9", "Sp10"}, 11},
        {"labels that are no number", RegionKind::Spot, {"Sp", "Sp0", "Spx", "Sp1a", "Sp-1"}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreeRegionNumber(c.kind, c.inUse), c.expected) << c.name;
    // Two digits follow the prefix directly, without padding or a separator.
    EXPECT_EQ(RegionLabel(RegionKind::Line, 12), "Li12");
}

}  // namespace
