#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Reads and full writes (with their outcome) of the current device's resources, for the
// controls that go through the general resource access rather than the write shortcuts.
//
// Access that does its waiting elsewhere (the camera session's worker) takes reads through
// Read, and its writes send without waiting and answer true.
class ICameraResources {
public:
    // Reads (and writes) against the device current when the read was asked for, on whatever
    // thread the access waits on; what it learns goes to state the job and `done` share.
    using ReadJob = std::function<void(ICameraResources& camera)>;

    virtual ~ICameraResources() = default;
    // The integer payload of a byte or integer answer; none without an answer.
    virtual std::optional<std::int32_t> ReadIntResource(const std::string& path) = 0;
    virtual bool WriteByteResource(const std::string& path, std::int8_t value) = 0;
    virtual bool WriteIntResource(const std::string& path, std::int32_t value) = 0;

    // Runs the job after everything asked before it, then `done` on the caller's thread.
    // `replaces` (non-empty) names a read that a newer one of the same name replaces while it
    // still waits. A read whose camera is no longer selected when its turn (or its answer)
    // comes is dropped: `done` is not called. This access runs both at once.
    virtual void Read(const std::string& replaces, const ReadJob& job, const std::function<void()>& done)
    {
        (void)replaces;
        job(*this);
        if (done)
            done();
    }
};
