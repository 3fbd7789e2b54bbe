#pragma once

#include <optional>
#include <string>

// Text resources of the current device, read and written with their outcome.
class ICameraTexts {
public:
    virtual ~ICameraTexts() = default;
    // A narrow or wide text answer as narrow text; none for another type or no answer.
    virtual std::optional<std::string> ReadTextResource(const std::string& path) = 0;
    // Writes the text as a wide text (cut to what the resource holds); true when the camera
    // took it.
    virtual bool WriteWideTextResource(const std::string& path, const std::string& text) = 0;
};
