/*
 * Runs CVMR_Capture::FindNodeOfType over a scripted list of node types and checks both its result
 * and the index it hands back.
 */
#include "CVMR_Capture.h"
#include "CaptureDevices.h"

#include <gtest/gtest.h>

namespace {

class ScriptedTopology : public ITopology {
public:
    explicit ScriptedTopology(std::vector<std::uint32_t> types) : types(std::move(types)) {}
    bool GetNumNodes(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(types.size());
        return true;
    }
    bool GetNodeType(std::uint32_t index, std::uint32_t& type) override
    {
        // at() throws past the end, so a search that ignores GetNumNodes fails the test.
        type = types.at(index);
        return true;
    }
    bool GetNodeId(std::uint32_t index, std::uint8_t& id) override
    {
        // Ids are one above the index, so an id handed back by mistake shows: {3, 6, 6} expects
        // index 1, where the id is 2.
        id = static_cast<std::uint8_t>(index + 1);
        return true;
    }
    std::string DeviceNode() const override { return "/dev/video9"; }
    std::vector<std::uint32_t> types;
};

TEST(FindNodeOfType, GivesTheFirstNodeOfTheType)
{
    struct Case {
        std::vector<std::uint32_t> types;
        bool found;
        std::uint32_t index;
    };
    const Case cases[] = {
        {{3, 6, 6}, true, 1},
        {{6}, true, 0},
        {{3, 4}, false, 77},
        {{}, false, 77},
    };
    for (const Case& c : cases) {
        ScriptedTopology topology(c.types);
        // 77 lies outside every list here, so it cannot be mistaken for a found index.
        std::uint32_t index = 77;
        EXPECT_EQ(CVMR_Capture::FindNodeOfType(topology, kNodeTypeDevSpecific, index), c.found);
        EXPECT_EQ(index, c.index);  // not written when not found
    }
}

}  // namespace
