#pragma once

#include "Capability.h"

#include <string>
#include <string_view>
#include <vector>

// What a stream of a camera's session description is: one capability per video media, in the
// order of the description (sourceStream = the media's index in the description, which is how
// the RTSP source numbers its streams).
//   encoding H264 -> "H264", MP4V-ES -> "mp4v", RAW with YCbCr-4:2:2 sampling -> "UYVY",
//   MP2T -> MPEG-2 transport stream, any other four-character name as it stands, else unknown.
// Size from the payload parameters (width/height), a=x-dimensions or a=framesize; rates from
// a=x-framerate-range or a=framerate (30 frames per second when nothing says).
struct SdpVideoStream {
    Capability capability;
    std::string encodingName;  // as written in the rtpmap, e.g. "H264"
    int payloadType = -1;
};

// Malformed or hostile text gives the media that could be read, possibly none.
std::vector<SdpVideoStream> VideoStreamsFromSdp(std::string_view sdpText);

// The subtype for an RTP encoding name and its sampling parameter.
Capability CapabilityForEncoding(std::string_view encodingName, std::string_view sampling);
