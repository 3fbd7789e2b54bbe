#pragma once

#include <string>
#include <string_view>

// The four-character code of a raw GStreamer video format ("GRAY16_LE" -> "Y160"); empty when
// the format has none.
std::string FourCCForRawFormat(const char* gstFormat);

// The GStreamer format of the raw formats the camera names by its own codes ("Y160" ->
// "GRAY16_LE"); none for other codes.
const char* RawFormatForFourCC(std::string_view fourCC);

// The raw video format inside a GStreamer payload (encoding "X-GST") from its "caps" payload
// parameter, which carries the stream's caps as base64 text; empty unless they are raw video.
std::string RawFormatOfGstPayload(std::string_view base64Caps);
