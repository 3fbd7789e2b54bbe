#pragma once

#include <cstdint>
#include <string>

// The live figures of a playing stream: frames per second received (by the converter in front
// of the view) and shown (by the renderer), and the frames dropped between the two since playing
// began. Fed once a second with the two running counts, which start again from zero when a new
// graph is built.
//
// Threading: a value type; the window updates it on the user-interface thread.
class LiveFigures {
public:
    // Takes the counts at a moment elapsedMs after the previous one.
    void Update(std::uint64_t received, std::uint64_t shown, std::int64_t elapsedMs);
    // Forgets everything (playing stopped or began anew).
    void Reset() { *this = LiveFigures{}; }

    double ReceivedRate() const { return receivedRate_; }
    double ShownRate() const { return shownRate_; }
    std::uint64_t Dropped() const { return dropped_; }
    // Short enough for the status bar beside the message pane: "30.0 fps, 0 dropped" while every
    // frame received is shown, "30.0 fps in, 24.5 shown, 3 dropped" when the two rates part.
    std::string Text() const;
    // The same figures in words, for the pane's tool tip.
    std::string Details() const;

private:
    bool started_ = false;
    std::uint64_t lastReceived_ = 0;
    std::uint64_t lastShown_ = 0;
    double receivedRate_ = 0;
    double shownRate_ = 0;
    std::uint64_t dropped_ = 0;
};
