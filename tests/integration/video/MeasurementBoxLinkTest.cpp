// The measurement box read from vexo-camsim's box resources through the camera link, on a
// loopback address 127.0.0.x of the simulator's own.

#include "CamsimProcess.h"
#include "FakeLinkHost.h"
#include "LinkMeasurementReader.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

// Names the box in failure messages.
void PrintTo(const MeasurementBox& box, std::ostream* out)
{
    *out << "{" << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom << "}";
}

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, hence the
// statics. The object is made on the first call and shared afterwards, as a process may have only
// one.
QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "video_measurement_integration_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

const std::string kBox = ".image.sysimg.measureFuncs.mbox.1.";

// An empty expected value means that no box is to be shown, which differs from the default box
// given when nothing answers.
struct BoxCase {
    const char* label;
    const char* table;  // resource table lines; null: the simulator's built-in table
    std::optional<MeasurementBox> expected;
};

// The built-in table answers 120, 90, 80 x 60.
const BoxCase kCases[] = {
    {"all five answered", nullptr, MeasurementBox{120, 90, 200, 150}},
    {"inactive box: none, whatever the rest says",
     "#\n.image.sysimg.measureFuncs.mbox.1.active int 0\n.image.sysimg.measureFuncs.mbox.1.x int 10\n"
     ".image.sysimg.measureFuncs.mbox.1.y int 20\n.image.sysimg.measureFuncs.mbox.1.width int 100\n"
     ".image.sysimg.measureFuncs.mbox.1.height int 50\n",
     std::nullopt},
    {"byte answers count; size missing from the table keeps the default edges",
     ".image.sysimg.measureFuncs.mbox.1.active byte 1\n.image.sysimg.measureFuncs.mbox.1.x byte 10\n"
     ".image.sysimg.measureFuncs.mbox.1.y int 20\n",
     MeasurementBox{10, 20, 160, 120}},
    {"a value of another type counts as unanswered",
     ".image.sysimg.measureFuncs.mbox.1.x real 10.5\n.image.sysimg.measureFuncs.mbox.1.y text 20\n"
     ".image.sysimg.measureFuncs.mbox.1.width int 100\n.image.sysimg.measureFuncs.mbox.1.height int 50\n",
     MeasurementBox{106, 80, 206, 130}},
};

// The host holds a pointer to the device, so device is declared first and outlives it.
class MeasurementBoxFromCamera : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override
    {
        Application();
        host.device = &device;
    }
    CDevice device;
    FakeLinkHost host;
    TemporaryFolder folder;
};

// The fourth case shows how defaults mix with answers: x and y have unusable types, so left 106
// and top 80 stay, and the answered size gives 106 + 100 = 206 and 80 + 50 = 130. Its table has no
// active entry, and that does not hide the box.
TEST_P(MeasurementBoxFromCamera, ReadsTheBoxResources)
{
    const BoxCase& c = GetParam();
    std::vector<std::string> options;
    if (c.table) {
        const std::string file = folder.File("table.txt");
        // The temporary stream is closed at the end of this statement, so the whole table is on
        // disk before the simulator starts and reads it.
        std::ofstream(file) << c.table;
        options = {"--table", file};
    }
    CamsimProcess camera(options);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    // The address is known only once the simulator runs, so it is filled in here and not in SetUp.
    device.address = camera.Address();
    EXPECT_EQ(ReadMeasurementBox(LinkMeasurementReader(&device, host)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, MeasurementBoxFromCamera, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used instead of the label.
                             return "Case" + std::to_string(info.index);
                         });

TEST(MeasurementBoxWithoutCamera, NothingAnsweredGivesTheDefaultBox)
{
    Application();
    CDevice device;
    FakeLinkHost host;
    host.device = &device;
    {
        // An address of the simulators' range that was just free: now nobody listens there.
        CamsimProcess camera;
        // Without a simulator that really came up, the address would prove nothing about a port
        // that has just closed.
        ASSERT_TRUE(camera.Ready()) << camera.Errors();
        device.address = camera.Address();
    }
    // Silence gives the default box and not an empty result; only an answer that says inactive
    // does that.
    EXPECT_EQ(ReadMeasurementBox(LinkMeasurementReader(&device, host)), MeasurementBox{});
}

}  // namespace
