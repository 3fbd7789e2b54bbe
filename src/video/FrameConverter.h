#pragma once

#include "GstRef.h"

#include <memory>

class ThermalView;

// A stand-alone converter element, in videoconvert's place: any raw video in, BGRx out, same
// size and rate, no scaling. The player's graphs do not need it (their video sink converts
// itself, see CVideoRenderer); it serves graphs that end elsewhere and the tests of the
// conversion through caps negotiation.
//
//   sink (any raw format, system memory) -> FrameConversion -> src (BGRx)
//
// The formats decoders and cameras deliver (I420, YV12, NV12; YUY2 and UYVY in BT.601; 4:2:0 in
// BT.709) take the fast rows, several times faster than the general converter that
// videoconvert uses; BGRx passes through untouched; 16-bit grey is mapped through the thermal
// view where one is given, without one it takes the general converter (see FrameConversion).
// Output buffers come from downstream's pool.
//
// Threading: a GstVideoFilter; frames are converted on the streaming thread of the sink pad,
// caps are set on it too. Nothing is shared between instances.

// A new converter element (its floating reference sunk), named name when given, mapping 16-bit
// grey through thermal when given.
GstElementRef MakeFrameConverter(const char* name = nullptr, std::shared_ptr<ThermalView> thermal = nullptr);
