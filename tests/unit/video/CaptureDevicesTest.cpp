#include "CVMR_Capture.h"
#include "CaptureDevices.h"

#include <gtest/gtest.h>

namespace {

TEST(TestPatternDevices, ListIsNameEqualsPathSeparatedBySemicolons)
{
    const auto devices = ParseTestPatternDevices("VEXO USB Camera=usb#vid_7a3e&pid_1004#1#video9;;bad;=x;y=;Cam 2=p2");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].friendlyName, "VEXO USB Camera");
    EXPECT_EQ(devices[0].devicePath, "usb#vid_7a3e&pid_1004#1#video9");
    EXPECT_TRUE(devices[0].testPattern);
    EXPECT_EQ(devices[1].friendlyName, "Cam 2");
    EXPECT_TRUE(ParseTestPatternDevices("").empty());
}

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
        type = types.at(index);
        return true;
    }
    bool GetNodeId(std::uint32_t index, std::uint8_t& id) override
    {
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
        std::uint32_t index = 77;
        EXPECT_EQ(CVMR_Capture::FindNodeOfType(topology, kNodeTypeDevSpecific, index), c.found);
        EXPECT_EQ(index, c.index);  // not written when not found
    }
}

}  // namespace
