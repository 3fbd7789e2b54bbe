// The graph states of the video object: stop, pause, run and tear down.

#include "VideoFakes.h"

#include <gtest/gtest.h>

namespace {

using State = CVMR_Capture::State;

// The video object with its state set the way a build or a run would leave it.
class CaptureInState : public CVMR_Capture {
public:
    using CVMR_Capture::CVMR_Capture;
    using CVMR_Capture::SetImageBuffer;
    using CVMR_Capture::SetMediaControl;
    using CVMR_Capture::SetSource;
    using CVMR_Capture::SetState;
};

// GoogleTest builds a new fixture for each TEST_F, so state and log never carry over between
// tests, only between the rows of one test's table.
class CaptureStates : public ::testing::Test {
protected:
    // Puts the object straight into a state without building a graph. Each call installs a new
    // fake run control that writes to the shared log, so a table row can start over on the same
    // capture.
    void WithGraph(State state)
    {
        capture.SetMediaControl(std::make_unique<FakeMediaControl>(log));
        capture.SetState(state);
    }
    RecordingFrame frame;
    MediaControlLog log;
    // Declared after frame and log, and so destroyed before them: the capture and the fake control
    // it owns refer to both.
    CaptureInState capture{frame};
    // The message boxes the capture asked for (it shows none itself), as the window shows them.
    std::vector<std::string>& Boxes()
    {
        // Taking the messages and adding them to frame.messages means that a later call still
        // returns the earlier ones.
        for (std::string& text : capture.TakeMessages())
            frame.messages.push_back(std::move(text));
        return frame.messages;
    }
};

TEST_F(CaptureStates, TogglePauseMovesThroughTheStates)
{
    struct Case {
        State from;
        VideoResult pauseResult, runResult;
        State to;
        std::vector<std::string> calls;
    };
    // Resuming issues Stop before Run. When that Run fails, the row from Paused therefore ends in
    // Stopped, not back in Paused, while a failed Pause leaves the graph Running. Built and
    // NoGraph are no states to toggle from, so no call is expected for them.
    const Case cases[] = {
        {State::Running, kVideoOk, kVideoOk, State::Paused, {"Pause"}},
        {State::Running, kVideoFail, kVideoOk, State::Running, {"Pause"}},
        {State::Paused, kVideoOk, kVideoOk, State::Running, {"Stop", "Run"}},
        {State::Paused, kVideoOk, kVideoFail, State::Stopped, {"Stop", "Run"}},
        {State::Stopped, kVideoOk, kVideoOk, State::Running, {"Run"}},
        {State::Stopped, kVideoOk, kVideoFail, State::Stopped, {"Run"}},
        {State::Built, kVideoOk, kVideoOk, State::Built, {}},
        {State::NoGraph, kVideoOk, kVideoOk, State::NoGraph, {}},
    };
    for (const Case& c : cases) {
        // The log is reset in place, which also puts the results back to their defaults; this
        // row's results must therefore be set after it. Without the reset the calls of earlier
        // rows would add up.
        log = MediaControlLog{};
        log.pauseResult = c.pauseResult;
        log.runResult = c.runResult;
        WithGraph(c.from);
        // True is expected even in the rows where Pause or Run fails: the failure shows in the
        // state, not in the return value.
        EXPECT_TRUE(capture.TogglePause()) << c.from;
        EXPECT_EQ(capture.state(), c.to) << c.from;
        EXPECT_EQ(log.calls, c.calls) << c.from;
    }
    // Unlike StartStream, a toggle whose Run fails asks for no message box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CaptureStates, TogglePauseWithoutRunControlReportsFalse)
{
    // Only the state is set here, with no run control behind it, so the toggle has nothing to call
    // and must leave the state alone.
    capture.SetState(State::Running);
    EXPECT_FALSE(capture.TogglePause());
    EXPECT_EQ(capture.state(), State::Running);
}

TEST_F(CaptureStates, StartStreamRunsOnlyABuiltOrStoppedGraph)
{
    EXPECT_FALSE(capture.StartStream());  // no run control

    for (State from : {State::Built, State::Stopped}) {
        log = MediaControlLog{};
        WithGraph(from);
        EXPECT_TRUE(capture.StartStream());
        EXPECT_EQ(capture.state(), State::Running);
        EXPECT_EQ(log.calls, std::vector<std::string>{"Run"});
    }
    // A graph that is already running or paused counts as success without any call. In particular,
    // StartStream does not resume a paused graph.
    for (State from : {State::Running, State::Paused}) {
        log = MediaControlLog{};
        WithGraph(from);
        EXPECT_TRUE(capture.StartStream());
        EXPECT_EQ(capture.state(), from);
        EXPECT_TRUE(log.calls.empty());
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CaptureStates, StartStreamThatCannotRunSaysSoAndKeepsTheState)
{
    // From Stopped a failed Run must give false, an unchanged state and exactly one message.
    log.runResult = kVideoFail;
    WithGraph(State::Stopped);
    EXPECT_FALSE(capture.StartStream());
    EXPECT_EQ(capture.state(), State::Stopped);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Cannot start media stream"});
}

TEST_F(CaptureStates, StopGraphStopsOnlyAPlayingOrPausedGraph)
{
    const std::pair<State, State> cases[] = {{State::Running, State::Stopped}, {State::Paused, State::Stopped},
                                             {State::Built, State::Built}, {State::Stopped, State::Stopped}};
    for (const auto& [from, to] : cases) {
        log = MediaControlLog{};
        WithGraph(from);
        capture.StopGraph();
        EXPECT_EQ(capture.state(), to) << from;
        // A row whose state does not change expects no call, one that changes expects a single
        // call: Running to Stopped gives 1, Built to Built gives 0.
        EXPECT_EQ(log.calls.size(), from == to ? 0u : 1u) << from;
    }
}

TEST_F(CaptureStates, TearDownWithoutGraphReleasesNothing)
{
    // Tearing down an object that never had a graph must be harmless and end in NoGraph.
    capture.TearDown();
    EXPECT_EQ(capture.state(), State::NoGraph);
    EXPECT_FALSE(capture.Graph());
}

TEST_F(CaptureStates, TearDownStopsAndReleasesEverything)
{
    // The fake source works on this local object, while the capture belongs to the fixture and
    // lives longer. TearDown has to drop the source before the test body ends.
    FakeStreamConfig config;
    WithGraph(State::Running);
    capture.SetSource(std::make_unique<FakeSource>(config));
    capture.SetImageBuffer(320 * 240 * 3);

    capture.TearDown();
    EXPECT_EQ(log.calls, std::vector<std::string>{"Stop"});
    EXPECT_EQ(capture.state(), State::NoGraph);
    EXPECT_FALSE(capture.HasMediaControl());
    EXPECT_FALSE(capture.Source());
    EXPECT_FALSE(capture.HasImageBuffer());
    EXPECT_EQ(capture.ImageBufferSize(), 320u * 240u * 3u);  // the size is left as it was
}

TEST(CaptureCreation, StartsWithoutGraph)
{
    RecordingFrame frame;
    CVMR_Capture capture{frame};
    // The plain class is used here, not the subclass with the setters, so these are the values the
    // constructor itself leaves.
    EXPECT_EQ(capture.state(), CVMR_Capture::NoGraph);
    EXPECT_EQ(capture.SelectedFormat(), 0);
    EXPECT_EQ(capture.LocalExchangeFacts().extensionNode, 0);
    EXPECT_FALSE(capture.LocalExchangeFacts().hasExtensionUnit);
    EXPECT_EQ(capture.ImageBufferSize(), 0u);
    // The numeric values are pinned, so reordering the enumerators breaks this test even if the
    // names stay.
    EXPECT_EQ(static_cast<int>(CVMR_Capture::Stopped), 0);
    EXPECT_EQ(static_cast<int>(CVMR_Capture::Built), 3);
}

}  // namespace
