#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDevice;

// What camera control needs of the camera link: the current device and the three write
// shortcuts, which act on that device and show nothing. Each returns the link's result: 0
// accepted (also with no current device), 1..255 the camera's refusal code, negative when the
// camera did not answer.
//
// A writer that does its waiting elsewhere (the camera session's worker) takes the writes
// through Issue and hears their results later; its shortcuts then send without waiting and
// answer 0.
class ICameraWriter {
public:
    // One or more writes against the device current when it was issued, on whatever thread the
    // writer waits on; returns the result to report.
    using Job = std::function<int(ICameraWriter& camera)>;
    // The result of a job, on the thread that issued it, with the device it went to.
    using Done = std::function<void(const CDevice& device, int result)>;

    virtual ~ICameraWriter() = default;
    virtual CDevice* currentDevice() const = 0;
    virtual int SetByteResource(const std::string& path, std::int8_t value) = 0;
    virtual int SetIntResource(const std::string& path, std::int32_t value) = 0;
    virtual int SetStringResource(const std::string& path, const std::string& text) = 0;

    // Runs the job for the device current now, after every job issued before it; `done` (may
    // be empty) hears the result. This writer runs the job at once on the caller's thread.
    virtual void Issue(const Job& job, const Done& done = {})
    {
        const CDevice* device = currentDevice();
        const int result = job(*this);
        if (device != nullptr && done)
            done(*device, result);
    }
};
