#pragma once

#include "VideoCaptureDevices.h"

#include <optional>

// A source of capture-device arrivals and removals that a thread waits for on a descriptor:
// the udev monitor, or a fake in tests.
//
// Threading: one thread owns a source; it waits on fd() and calls Receive() when it is readable.
class IVideoDeviceEvents {
public:
    enum class Change { Arrival, Removal };
    struct Event {
        Change change = Change::Arrival;
        VideoCaptureDevice device;
    };

    virtual ~IVideoDeviceEvents() = default;
    // Readable when an event waits.
    virtual int fd() const = 0;
    // The next event for a capture device, or none when no such event waits (other events are
    // consumed and dropped).
    virtual std::optional<Event> Receive() = 0;
};
