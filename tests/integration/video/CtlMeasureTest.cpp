// vexo-ctl measure against vexo-camsim's still scene on a loopback address: a box over the warm
// blob reads the temperature the simulator reports for it, the correction moves it as the
// formula says, the plain signal reads counts, and bad command lines are refused.

#include "StillSceneCamera.h"
#include "TestProcess.h"

#include "EmissivityCorrection.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the vexo-ctl program as a child process against one camera shared by the whole suite, and
// checks its exit status, its JSON or text output and its error text. The table setting lives in
// the camera and outlasts a test, so a test that measures first calls SetTable, which goes through
// vexo-ctl itself. Measure then puts the address and RTSP port in front of the test's own
// arguments, and JsonLines splits the output into one object per frame. Expected values are taken
// from the camera's own account of its blob, not from fixed numbers.
class CtlMeasure : public ::testing::Test {
protected:
    static void SetUpTestSuite() { camera = new StillSceneCamera; }
    static void TearDownTestSuite()
    {
        delete camera;
        camera = nullptr;
    }
    // A fatal failure here keeps the test body from running, so no test measures against a camera
    // that did not start.
    void SetUp() override { ASSERT_TRUE(camera->Ready()) << camera->Errors(); }

    // The temperature table as the operator sets it: off, or on in steps of 0.01 K.
    static void SetTable(bool active)
    {
        // The format is set only when the table is switched on; switching it off leaves the format
        // as it was.
        ASSERT_EQ(RunProgram(VEXO_CTL_PATH, {"set", camera->Address(), ".tlut.active", "byte", active ? "1" : "0"}).exitStatus, 0);
        if (active) {
            ASSERT_EQ(RunProgram(VEXO_CTL_PATH, {"set", camera->Address(), ".tlut.format", "int", "1"}).exitStatus, 0);
        }
    }
    static ProgramResult Measure(std::vector<std::string> arguments)
    {
        // Inserted at the front because the subcommand and its address come before the options;
        // the caller's list holds only what differs between tests.
        arguments.insert(arguments.begin(), {"measure", camera->Address(), "--rtsp-port", camera->RtspPort()});
        return RunProgram(VEXO_CTL_PATH, arguments, 30s);
    }
    // A 40 x 40 box around the blob's centre.
    static std::string BoxOverBlob()
    {
        // With the blob at 160,120 this gives "140,100,40,40", which covers columns 140 to 179 and
        // rows 100 to 139.
        return std::to_string(camera->BlobX() - 20) + "," + std::to_string(camera->BlobY() - 20) + ",40,40";
    }
    // A line that is not JSON becomes an empty object and still counts, so a size check alone does
    // not prove that the output parsed; the field checks do.
    static std::vector<QJsonObject> JsonLines(const std::string& output)
    {
        std::vector<QJsonObject> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        return lines;
    }

    static StillSceneCamera* camera;
};
StillSceneCamera* CtlMeasure::camera = nullptr;

TEST_F(CtlMeasure, BoxOverTheWarmBlobReadsTheTemperatureTheSimulatorReports)
{
    SetTable(true);
    const std::string blob = std::to_string(camera->BlobX()) + "," + std::to_string(camera->BlobY());
    // The line crosses the full width at the blob's row, columns 0 to 319, hence the 320 profile
    // values expected below.
    const auto result = Measure({"--box", BoxOverBlob(), "--spot", blob, "--spot-mean", blob, "--line",
                                 "0," + std::to_string(camera->BlobY()) + ",319," + std::to_string(camera->BlobY()),
                                 "--frames", "3", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    const auto lines = JsonLines(result.output);
    ASSERT_EQ(lines.size(), 3u) << result.output;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QJsonObject& line = lines[i];
        EXPECT_EQ(line["frame"].toInt(), static_cast<int>(i) + 1);
        EXPECT_TRUE(QDateTime::fromString(line["time"].toString(), Qt::ISODateWithMs).isValid()) << result.output;
        EXPECT_EQ(line["unit"].toString(), "celsius");
        const QJsonArray regions = line["regions"].toArray();
        // Regions are expected in command-line order, and the fatal check guards the fixed indexes
        // below. Labels count per kind, and both sorts of spot share one count: Bx1, Sp1, Sp2,
        // Li1.
        ASSERT_EQ(regions.size(), 4);
        const QJsonObject box = regions[0].toObject();
        EXPECT_EQ(box["label"].toString(), "Bx1");
        EXPECT_NEAR(box["max"].toDouble(), camera->BlobCelsius(), 0.1) << result.output;
        EXPECT_LT(box["min"].toDouble(), box["average"].toDouble());
        EXPECT_LT(box["average"].toDouble(), box["max"].toDouble());
        const QJsonArray hottest = box["hottest"].toArray();
        // The box reaches 20 pixels from the blob's centre, so this holds the reported position to
        // the box without demanding the exact centre pixel.
        EXPECT_LE(std::abs(hottest[0].toInt() - camera->BlobX()), 20);
        EXPECT_LE(std::abs(hottest[1].toInt() - camera->BlobY()), 20);
        const QJsonObject spot = regions[1].toObject();
        EXPECT_EQ(spot["label"].toString(), "Sp1");
        EXPECT_NEAR(spot["value"].toDouble(), camera->BlobCelsius(), 0.1);
        EXPECT_EQ(regions[2].toObject()["label"].toString(), "Sp2");
        EXPECT_NEAR(regions[2].toObject()["value"].toDouble(), camera->BlobCelsius(), 0.2);  // the blob is broad
        const QJsonObject line2 = regions[3].toObject();
        EXPECT_EQ(line2["label"].toString(), "Li1");
        EXPECT_EQ(line2["profile"].toArray().size(), 320);
        EXPECT_NEAR(line2["max"].toDouble(), camera->BlobCelsius(), 0.1);
    }
}

TEST_F(CtlMeasure, EmissivityCorrectsTheReadingAsTheFormulaSays)
{
    SetTable(true);
    const auto result = Measure({"--box", BoxOverBlob(), "--frames", "1", "--json", "--emissivity", "0.5", "--reflected", "0"});
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    const auto lines = JsonLines(result.output);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0]["emissivity"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(lines[0]["reflectedCelsius"].toDouble(), 0);
    // The reflected temperature goes in as kelvin, so the 0 degrees of the command line is 273.15
    // here, and the result is brought back to Celsius for the comparison.
    const double expected = *CorrectedKelvin(camera->BlobKelvin(), {0.5, 273.15}) - 273.15;
    const double max = lines[0]["regions"].toArray()[0].toObject()["max"].toDouble();
    EXPECT_NEAR(max, expected, 0.15);
    EXPECT_GT(max, camera->BlobCelsius() + 20);  // a colder reflection: a hotter object

    // Surroundings far warmer than the scene: the coldest pixels have no object temperature.
    const auto hot = Measure({"--box", "0,0,320,240", "--frames", "1", "--json", "--emissivity", "0.1", "--reflected", "60"});
    ASSERT_EQ(hot.exitStatus, 0) << hot.error;
    const QJsonObject box = JsonLines(hot.output)[0]["regions"].toArray()[0].toObject();
    // The box spans the whole frame and so includes the coldest pixels. The average is null along
    // with the minimum: it is not formed from the remaining pixels.
    EXPECT_TRUE(box["min"].isNull()) << hot.output;
    EXPECT_TRUE(box["average"].isNull()) << hot.output;
}

TEST_F(CtlMeasure, SignalCountsWithoutTheTemperatureTable)
{
    SetTable(false);
    // The second box starts at column 400, beyond the 320-pixel frame. The emissivity cannot be
    // applied to counts, which earns a notice on the error stream while the exit status stays 0.
    const auto result = Measure({"--box", BoxOverBlob(), "--box", "400,0,10,10", "--frames", "2", "--emissivity", "0.9"});
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    EXPECT_NE(result.error.find("signal counts carry no temperature"), std::string::npos) << result.error;
    // Readable text: the counts of the scene's luminance (times 257), and the box off the frame.
    EXPECT_NE(result.output.find("frame 2\n"), std::string::npos) << result.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.output, found, std::regex(R"(Bx1  min Signal (\d+) at \d+,\d+  max Signal (\d+) at)")))
        << result.output;
    EXPECT_EQ(std::stoi(found[2]) % 257, 0);
    // Luminance 0 to 255 spans 25 K upwards from 288.15 K. A blob at 308.15 K would be 20 / 25 *
    // 255 = 204, printed as the count 204 * 257 = 52428.
    EXPECT_EQ(std::stoi(found[2]) / 257, static_cast<int>(std::lround((camera->BlobKelvin() - 288.15) / 25 * 255)));
    EXPECT_NE(result.output.find("Bx2  outside the frame"), std::string::npos) << result.output;
}

TEST_F(CtlMeasure, RunsForItsSecondsAndRefusesBadCommandLines)
{
    SetTable(true);
    const auto timed = Measure({"--spot", "10,10", "--seconds", "1", "--json"});
    ASSERT_EQ(timed.exitStatus, 0) << timed.error;
    // Only a low bound, since the number of frames that arrive in one second depends on the
    // machine's load.
    EXPECT_GE(JsonLines(timed.output).size(), 10u);

    const auto help = RunProgram(VEXO_CTL_PATH, {"measure", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.output.rfind("usage: vexo-ctl measure ADDRESS", 0), 0u) << help.output;
    // In turn: no region at all, a box with three numbers, an emissivity of zero, two competing
    // limits on the run, and an option without its value.
    const std::vector<std::vector<std::string>> bad{
        {"measure", camera->Address()},
        {"measure", camera->Address(), "--box", "1,2,3"},
        {"measure", camera->Address(), "--spot", "1,1", "--emissivity", "0"},
        {"measure", camera->Address(), "--spot", "1,1", "--frames", "1", "--seconds", "1"},
        {"measure", camera->Address(), "--spot", "1,1", "--rtsp-port"},
    };
    for (const auto& arguments : bad) {
        const auto refused = RunProgram(VEXO_CTL_PATH, arguments);
        EXPECT_EQ(refused.exitStatus, 2) << arguments.back();
        EXPECT_NE(refused.error.find("vexo-ctl: "), std::string::npos) << refused.error;
    }
}

}  // namespace
