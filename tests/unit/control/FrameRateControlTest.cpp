/*
 * Checks how the frame rate and temperature format boxes are filled and where a choice is sent.
 * FrameRateControl reads the selection from a fake format bar and acts on one of two targets:
 * camera resources, recorded as path=value strings, or the frame rate graph, recorded as named
 * calls. The kind of camera decides between them: local and newer network cameras use the graph,
 * older network cameras the stream resource. A box has to be filled and an item selected before a
 * selection handler is called.
 */
#include "FakeFormatBar.h"
#include "FakeFrameServices.h"
#include "FrameRateControl.h"
#include "ICameraResources.h"
#include "IFrameRateGraph.h"
#include "RecordingWriter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Strings = std::vector<std::string>;

// Records calls by name in one list, so a test can check their order as well as their values.
class FakeGraph : public IFrameRateGraph {
public:
    std::vector<float> FrameRates() const override { return rates; }
    double CurrentFrameRate() override { return current; }
    // Keeps the first five characters of six-decimal text, so the expected strings differ in
    // precision: 7.5 gives "7.500" and 30 gives "30.00".
    void SetFrameRate(double hertz) override { calls.push_back("set " + std::to_string(hertz).substr(0, 5)); }
    void StopGraph() override { calls.push_back("stop"); }
    void StartStream() override { calls.push_back("start"); }

    std::vector<float> rates;
    double current = 0;
    Strings calls;
};

// Answers reads from a table and records full writes like the recording writer does.
class FakeResources : public ICameraResources {
public:
    explicit FakeResources(RecordingWriter& log) : log_(log) {}
    std::optional<std::int32_t> ReadIntResource(const std::string& path) override
    {
        // A path without an entry gives nullopt, which is how a test plays a camera that does not
        // answer.
        const auto found = answers.find(path);
        return found == answers.end() ? std::nullopt : std::optional<std::int32_t>(found->second);
    }
    bool WriteByteResource(const std::string& path, std::int8_t value) override
    {
        // Full writes go into the same record as those made through the writer, so one list keeps
        // them all in order whichever interface was used. They report success every time.
        log_.SetByteResource(path, value);
        return true;
    }
    bool WriteIntResource(const std::string& path, std::int32_t value) override
    {
        log_.SetIntResource(path, value);
        return true;
    }
    std::map<std::string, std::int32_t> answers;

private:
    RecordingWriter& log_;
};

// The control is built from the members above it, so they have to stay declared before it. The
// device keeps its defaults unless a test changes them, and these tests treat that as an older
// network camera.
struct FrameRateFixture : ::testing::Test {
    FakeFormatBar bar;
    FakeFrameServices frame;
    RecordingWriter camera;
    FakeResources resources{camera};
    FakeGraph graph;
    FrameRateControl control{bar, frame, camera, resources, graph};
    CDevice device;

    FrameRateFixture()
    {
        camera.device = &device;
        bar.AddItem(FormatBox::TemperatureFormat, "Signal", 0);
        bar.AddItem(FormatBox::TemperatureFormat, "Temp. 0.1K", 0);
        bar.AddItem(FormatBox::TemperatureFormat, "Temp 0.01K", 0);
    }
    // Selects by visible text without calling the control; the test calls the handler itself
    // afterwards. Text that matches no item leaves the selection as it was, so a misspelt choice
    // does not fail here.
    void Choose(FormatBox box, const std::string& text)
    {
        for (int i = 0; i < bar.ItemCount(box); ++i)
            if (bar.ItemText(box, i) == text)
                bar.SelectIndex(box, i);
    }
};

TEST(FrameRateText, SwitchesPrecisionAtTenHertz)
{
    // Exactly 10 still has two decimals; only rates above it get one. So 10.01 reads "10.0 Hz"
    // while 10 reads "10.00 Hz".
    const std::pair<double, const char*> cases[] = {
        {30, "30.0 Hz"}, {25, "25.0 Hz"}, {10.01, "10.0 Hz"}, {10, "10.00 Hz"}, {7.5, "7.50 Hz"}, {0.5, "0.50 Hz"}};
    for (const auto& [hertz, text] : cases)
        EXPECT_EQ(FrameRateText(hertz), text);
    // The value is the rate in thousandths of a hertz, cut off rather than rounded up: 0.0009 Hz
    // is 0.9 thousandths and gives 0. Even so, 29.97 has to come out as exactly 29970.
    EXPECT_EQ(FrameRateValue(7.5), 7500);
    EXPECT_EQ(FrameRateValue(29.97), 29970);
    EXPECT_EQ(FrameRateValue(0.0009), 0);
}

TEST_F(FrameRateFixture, LocalCameraListsItsRatesWithTheCurrentOneSelected)
{
    device.isLocal = true;
    graph.rates = {30, 15, 7.5};
    graph.current = 15;
    control.FillFrameRateBox();
    EXPECT_TRUE(bar.IsBoxEnabled(FormatBox::FrameRate));
    EXPECT_EQ(bar.Texts(FormatBox::FrameRate), (Strings{"30.0 Hz", "15.0 Hz", "7.50 Hz"}));
    // The item carries the rate as a number, 7.5 Hz as 7500, besides its shortened text.
    EXPECT_EQ(bar.ItemData(FormatBox::FrameRate, 2), 7500);
    EXPECT_EQ(bar.SelectedText(FormatBox::FrameRate), "15.0 Hz");

    graph.current = 12;  // not offered: the first stands selected
    control.FillFrameRateBox();
    EXPECT_EQ(bar.SelectedIndex(FormatBox::FrameRate), 0);

    // With no rates the box has nothing to select, so the index is -1 rather than 0.
    graph.rates.clear();
    control.FillFrameRateBox();
    EXPECT_EQ(bar.SelectedIndex(FormatBox::FrameRate), -1);
}

TEST_F(FrameRateFixture, NewerNetworkCameraGetsItsMissingRateAsALastItem)
{
    device.useFrameHeader = 1;
    graph.rates = {30, 15};
    // The camera runs at a rate the graph does not list. Unlike a local camera, which falls back
    // to the first item, a newer network camera gets 25 Hz added at the end and selected.
    graph.current = 25;
    control.FillFrameRateBox();
    EXPECT_EQ(bar.Texts(FormatBox::FrameRate), (Strings{"30.0 Hz", "15.0 Hz", "25.0 Hz"}));
    EXPECT_EQ(bar.ItemData(FormatBox::FrameRate, 2), 25000);
    EXPECT_EQ(bar.SelectedIndex(FormatBox::FrameRate), 2);

    // Filling again starts from an empty box: the 25 Hz item added before must not remain once the
    // current rate is a listed one.
    graph.current = 15;
    control.FillFrameRateBox();
    EXPECT_EQ(bar.Texts(FormatBox::FrameRate), (Strings{"30.0 Hz", "15.0 Hz"}));
    EXPECT_EQ(bar.SelectedText(FormatBox::FrameRate), "15.0 Hz");
}

TEST_F(FrameRateFixture, OlderCameraSelectionFollowsTheStreamResource)
{
    // The older camera's list is fixed and 0 stands for "Max". A value with no item, such as 7,
    // and a missing answer both select "2 Hz".
    const std::pair<std::optional<std::int32_t>, const char*> cases[] = {
        {0, "Max"}, {1, "1 Hz"}, {2, "2 Hz"}, {7, "2 Hz"}, {std::nullopt, "2 Hz"}};
    for (const auto& [answer, selected] : cases) {
        // Removes the previous answer, without which the nullopt case would read the 7 left by the
        // case before it.
        resources.answers.clear();
        if (answer)
            resources.answers[FrameRateControl::kRtpFrequency] = *answer;
        control.FillFrameRateBox();
        EXPECT_EQ(bar.Texts(FormatBox::FrameRate), (Strings{"1 Hz", "2 Hz", "Max"}));
        EXPECT_EQ(bar.SelectedText(FormatBox::FrameRate), selected);
    }
}

TEST_F(FrameRateFixture, ChosenRateGoesWhereTheCameraKeepsIt)
{
    // Older network camera: the stream resource.
    control.FillFrameRateBox();
    // "Max" is sent as 0, the same coding that is used when the box is filled.
    Choose(FormatBox::FrameRate, "Max");
    control.OnFrameRateSelected();
    Choose(FormatBox::FrameRate, "1 Hz");
    control.OnFrameRateSelected();
    EXPECT_EQ(camera.writes, (Strings{".system.rtp.frequency=0", ".system.rtp.frequency=1"}));
    // One request for each choice made: a frame rate choice hands the keyboard focus back.
    EXPECT_EQ(frame.focusRequests, 2);
    EXPECT_TRUE(graph.calls.empty());

    // Newer network camera: the graph, while it keeps running.
    device.useFrameHeader = 1;
    // The box is filled again after the camera changes, because the list of the older camera does
    // not contain "7.50 Hz".
    graph.rates = {30, 7.5};
    control.FillFrameRateBox();
    Choose(FormatBox::FrameRate, "7.50 Hz");
    control.OnFrameRateSelected();
    EXPECT_EQ(graph.calls, Strings{"set 7.500"});

    // Local camera: stop, set, start.
    graph.calls.clear();
    // isLocal is tested with useFrameHeader still 1, so being local takes precedence over being
    // newer. A local stream is stopped before the rate is set and started again afterwards; the
    // order of the three calls is part of the check.
    device.isLocal = true;
    control.FillFrameRateBox();
    Choose(FormatBox::FrameRate, "30.0 Hz");
    control.OnFrameRateSelected();
    EXPECT_EQ(graph.calls, (Strings{"stop", "set 30.00", "start"}));
}

TEST_F(FrameRateFixture, TemperatureFormatWrites)
{
    // The table is switched on before its format is chosen. "Signal" only switches it off and
    // leaves the format alone.
    const std::pair<const char*, Strings> cases[] = {
        {"Temp 0.01K", {".tlut.active=1", ".tlut.format=1"}},
        {"Temp. 0.1K", {".tlut.active=1", ".tlut.format=0"}},
        {"Signal", {".tlut.active=0"}},
    };
    for (const auto& [choice, writes] : cases) {
        camera.writes.clear();
        Choose(FormatBox::TemperatureFormat, choice);
        control.OnTemperatureFormatSelected();
        EXPECT_EQ(camera.writes, writes) << choice;
    }
    EXPECT_EQ(frame.focusRequests, 0) << "the focus stays in the box";

    camera.writes.clear();
    // Both handlers must do nothing without a device, although a temperature format is still
    // selected in the box.
    camera.device = nullptr;
    control.OnTemperatureFormatSelected();
    control.OnFrameRateSelected();
    EXPECT_TRUE(camera.writes.empty());
}

// The box follows what the camera has, read at playback start: a camera restarted with its
// table off, or the default format played again after Stop, no longer shows the last choice.
TEST_F(FrameRateFixture, TemperatureFormatBoxShowsTheCameraAndTheFormatPlayed)
{
    const struct {
        const char* format;
        // The entry says what the camera has: 0 is "Signal", 1 is "Temp. 0.1K" and 2 is "Temp
        // 0.01K". Whether the box is enabled depends on the video format instead, so H.264 with
        // entry 2 shows "Temp 0.01K" in a disabled box.
        int entry;
        bool enabled;
        const char* shown;
    } cases[] = {
        {"IR raw (320 x 240)", 2, true, "Temp 0.01K"},
        {"IR raw (320 x 240)", 0, true, "Signal"},
        {"IR (640 x 480)", 1, true, "Temp. 0.1K"},
        {"H.264 (640 x 480)", 2, false, "Temp 0.01K"},
        {"", 0, false, "Signal"},  // no format listed
    };
    for (const auto& c : cases) {
        bar.ClearBox(FormatBox::VideoFormat);
        // An empty format leaves the video box without items, as when the camera has listed none.
        if (*c.format) {
            bar.AddItem(FormatBox::VideoFormat, c.format, 3);
            bar.SelectIndex(FormatBox::VideoFormat, 0);
        }
        // Puts the box on a known entry first, so that "Signal" or "Temp 0.01K" can appear only if
        // the call below really changes the selection.
        Choose(FormatBox::TemperatureFormat, "Temp. 0.1K");  // the last choice, now stale
        control.ShowTemperatureFormat(c.entry);
        EXPECT_EQ(bar.IsBoxEnabled(FormatBox::TemperatureFormat), c.enabled) << c.format;
        EXPECT_EQ(bar.SelectedText(FormatBox::TemperatureFormat), c.shown) << c.format;
    }
    // The camera has a device here, so a write would be recorded. Sending the shown entry back
    // could change the very setting that was just read.
    EXPECT_TRUE(camera.writes.empty()) << "showing writes nothing back";
}

}  // namespace
