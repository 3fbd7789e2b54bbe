#pragma once

#include "MediaSubtype.h"

#include <cstdint>

enum class MajorType { Video, Stream, Other };
enum class FormatType { VideoInfo, Other };

// Bytes of a whole video information header: a format block at least this long carries the
// video size.
constexpr std::uint32_t kVideoInfoHeaderSize = 88;
// Size of the video capability block a well-behaved source reports.
constexpr std::int32_t kVideoCapsBlockSize = 128;

// One format a camera source offers (a media type plus its video capability block), or the
// format it currently delivers.
struct Capability {
    MajorType majorType = MajorType::Video;
    MediaSubtype subtype;
    FormatType formatType = FormatType::VideoInfo;
    std::uint32_t formatSize = kVideoInfoHeaderSize;  // bytes of the format block
    std::int32_t width = 0;
    std::int32_t height = 0;                  // as stored: negative for a top-down bitmap
    std::int64_t minFrameInterval = 0;        // 100-ns units (fastest rate)
    std::int64_t maxFrameInterval = 0;        // 100-ns units (slowest rate)
    std::int64_t avgTimePerFrame = 0;         // 100-ns units, of the current format
    std::int32_t sourceStream = 0;            // which stream of the source this is (source's own)

    bool CarriesSize() const
    {
        return formatType == FormatType::VideoInfo && formatSize >= kVideoInfoHeaderSize;
    }
};
