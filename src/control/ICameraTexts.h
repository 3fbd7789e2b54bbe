#pragma once

#include <functional>
#include <optional>
#include <string>

// Text resources of the current device, read and written with their outcome.
class ICameraTexts {
public:
    // Reads or writes of texts against the device current when the exchange was asked for, on
    // whatever thread the access waits on; the outcome goes to state the job and `done` share.
    using TextJob = std::function<void(ICameraTexts& camera)>;

    virtual ~ICameraTexts() = default;
    // A narrow or wide text answer as narrow text; none for another type or no answer.
    virtual std::optional<std::string> ReadTextResource(const std::string& path) = 0;
    // Writes the text as a wide text (cut to what the resource holds); true when the camera
    // took it.
    virtual bool WriteWideTextResource(const std::string& path, const std::string& text) = 0;

    // Runs the job after everything asked before it, then `done` on the caller's thread, also
    // when another camera was selected meanwhile (the caller judges). This access runs both at
    // once.
    virtual void Exchange(const TextJob& job, const std::function<void()>& done)
    {
        job(*this);
        if (done)
            done();
    }
};
