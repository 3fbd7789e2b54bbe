#pragma once

#include "EmissivityCorrection.h"
#include "ThermalMapping.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// What a recording of 16-bit counts must carry to be read again as temperatures: the camera's
// temperature scale (table state and resolution), the camera (product name, serial, address),
// the thermal parameters in force (emissivity, reflected temperature) and the wall-clock moment
// the recording began (a frame's capture time is that moment plus the frame's time stamp).
//
// In the file: a text track of its own beside the video ("VEXO recording facts"), one block per
// frame, stamped a millisecond before its frame, each the whole set of facts as UTF-8 lines
// "key=value" under the first line "vexo-recording-facts 1". A block per frame, not per change,
// because Matroska's tags are written only when the file is finished (a crash would lose them)
// and because the muxer interleaves by time: a track that fell silent would hold the video back.
// A block is a few hundred bytes against a frame of 150 kB and more.
//
// Threading: plain functions and value types.
struct RecordingFacts {
    TemperatureScale scale = TemperatureScale::Signal;
    std::string productName;
    std::string serial;
    std::string address;
    std::optional<EmissivityCorrection> correction;  // none: not recorded (emissivity 1 applies)
    std::int64_t startUtcMs = 0;                     // 0: unknown

    friend bool operator==(const RecordingFacts&, const RecordingFacts&) = default;
};

inline constexpr const char* kRecordingFactsTrackName = "VEXO recording facts";
inline constexpr const char* kRecordingFactsHeader = "vexo-recording-facts 1";

// The text of facts as the file keeps it.
std::string RecordingFactsText(const RecordingFacts& facts);

// The facts of one block; none when the bytes are no facts block (wrong first line, a line
// without "=", a value out of range, a text too long). Unknown keys are skipped so that later
// versions may add some; a known key with a bad value rejects the block.
std::optional<RecordingFacts> ParseRecordingFacts(std::string_view bytes);

// "scale", "0.01 K per count from 0 K": the scale's key in the file, and back.
const char* ScaleKey(TemperatureScale scale);
std::optional<TemperatureScale> ScaleFromKey(std::string_view key);

// The facts a running recording reads on the streaming thread while the user-interface thread
// may change them.
//
// Threading: any thread.
class SharedRecordingFacts {
public:
    void Set(const RecordingFacts& value)
    {
        std::lock_guard lock(mutex_);
        facts_ = value;
    }
    RecordingFacts Get() const
    {
        std::lock_guard lock(mutex_);
        return facts_;
    }

private:
    mutable std::mutex mutex_;
    RecordingFacts facts_;
};
