#pragma once

#include "DecoderChoice.h"
#include "GstRef.h"

#include <string>
#include <vector>

// Makes the network graph's video decoder: the first of DecoderTrialOrder that GStreamer can
// make and, for a hardware decoder, that reaches READY (its device and driver open), else the
// software decoder. Decoding itself may still fail later (a profile the hardware lacks): the
// graph reports that as any decoding error.
//
// Hardware decoding is on unless the environment sets VEXO_HARDWARE_DECODING=0.
//
// Threading: any thread that may build a graph (the session's graph worker).

struct MadeVideoDecoder {
    GstElementRef element;  // in the NULL state; empty when not even the software decoder exists
    std::string factory;
    bool hardware = false;
    std::vector<std::string> refused;  // hardware decoders tried first that did not start
};

// The decoder factories GStreamer offers whose sink accepts capsText (a parsed coded stream,
// e.g. "video/x-h264"), as candidates for DecoderTrialOrder.
std::vector<DecoderCandidate> VideoDecodersFor(const char* capsText);

// Whether the environment lets hardware decoders be tried (VEXO_HARDWARE_DECODING not "0").
bool HardwareDecodingAllowed();

// The decoder for capsText, named elementName in the graph.
MadeVideoDecoder MakeVideoDecoder(const char* capsText, const std::string& softwareDecoder, const char* elementName);

// One line for the video log: the factory, hardware or software, and why not hardware.
std::string DescribeVideoDecoder(const MadeVideoDecoder& made, const char* coding);
