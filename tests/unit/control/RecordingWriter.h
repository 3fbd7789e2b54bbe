/*
 * Stands in for the camera link in tests. Each setter turns its value into text and hands it to
 * Record, which keeps the line in call order and answers the preset result. Configure copies a
 * Camera preset into a CDevice, so one test can run over several kinds of camera.
 */
#pragma once

#include "CDevice.h"
#include "ICameraWriter.h"

#include <ostream>
#include <string>
#include <vector>

// Records the resource writes of camera control as "path=value" lines.
class RecordingWriter : public ICameraWriter {
public:
    CDevice* currentDevice() const override { return device; }
    int SetByteResource(const std::string& path, std::int8_t value) override
    {
        // The int8_t is promoted to int here, so -1 is recorded as "path=-1" and not as a
        // character.
        return Record(path + "=" + std::to_string(value));
    }
    int SetIntResource(const std::string& path, std::int32_t value) override
    {
        return Record(path + "=" + std::to_string(value));
    }
    int SetStringResource(const std::string& path, const std::string& text) override
    {
        // The quotes keep the text "1" apart from the number 1; quotes inside the text are not
        // escaped.
        return Record(path + "=\"" + text + "\"");
    }

    CDevice* device = nullptr;
    std::vector<std::string> writes;
    // The link result every write answers (0: accepted).
    int result = 0;

private:
    int Record(std::string write)
    {
        // Recorded before the result is answered, so refused writes are listed too.
        writes.push_back(std::move(write));
        return result;
    }
};

// A camera of each button profile.
struct Camera {
    const char* name;
    int useFrameHeader;
    const char* description;
    bool telnetButtons;
};

inline constexpr Camera kOlder{"older", 0, "VEXO Network Camera", false};
inline constexpr Camera kOlderSupervisor{"older VEXO T777", 0, "VEXO T777", false};
inline constexpr Camera kSupervisorLarge{"VEXO T777", 1, "VEXO T777", false};
inline constexpr Camera kSupervisorSmall{"VEXO I42", 1, "VEXO I42", false};
inline constexpr Camera kTelnetSmall{"telnet", 1, "VEXO Network Camera", true};
inline constexpr Camera kPlainNewer{"plain newer", 1, "IR Camera (10.0.0.2)", false};

inline void Configure(CDevice& device, const Camera& camera)
{
    device.useFrameHeader = camera.useFrameHeader;
    device.description = camera.description;
    device.telnetButtons = camera.telnetButtons;
    device.supervisorButtons = false;
}
