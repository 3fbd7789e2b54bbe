#pragma once

#include <string>
#include <vector>

// Which video decoder the network graph tries first. GStreamer offers, for the camera's coded
// stream, decoders of the machine's video hardware (VA-API, V4L2 memory-to-memory, ...) beside
// the software one; hardware decoding takes the work off the processor, which matters most when
// a wall of cameras decodes at once. A hardware decoder may be installed and still not work (no
// device, no driver, a profile the chip lacks), so the graph tries the candidates in order and
// keeps the first that starts, ending with the software decoder.
//
// Threading: plain functions of values; any thread.

// One decoder factory GStreamer offers for the stream: its name, its klass
// ("Codec/Decoder/Video/Hardware") and its rank.
struct DecoderCandidate {
    std::string name;
    std::string klass;
    unsigned rank = 0;
};

// Whether a factory's klass names it a hardware element: "Hardware" as one of its
// slash-separated parts.
bool IsHardwareDecoder(const std::string& klass);

// The factories to try, in order: the hardware decoders among the candidates, highest rank first
// (then by name, so that the order never depends on the registry's), and the software decoder
// last. Software candidates other than softwareDecoder are not tried: the software decoder is
// the one whose behaviour the graph is built for. hardwareAllowed false: the software decoder
// alone.
std::vector<std::string> DecoderTrialOrder(const std::vector<DecoderCandidate>& candidates,
                                           const std::string& softwareDecoder, bool hardwareAllowed = true);
