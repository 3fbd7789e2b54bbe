#pragma once

#include "GstRef.h"

#include <memory>

class ThermalView;

// The converter in front of the video renderer, in videoconvert's place: any raw video in, BGRx
// out, same size and rate, no scaling.
//
//   sink (any raw format, system memory) -> [libyuv SIMD rows | GstVideoConverter] -> src (BGRx)
//
// The formats decoders and cameras deliver (I420, YV12, NV12; YUY2 and UYVY in BT.601) are
// converted with libyuv's SIMD rows, several times faster than the general converter that
// videoconvert uses, which takes every other frame (see PlanBgrxConversion). BGRx passes through
// untouched. Output buffers come from downstream's pool, so a view that offers shared memory
// gets frames written straight into it.
//
// 16-bit grey (the IR raw format) is mapped through the thermal view where one is given: a
// gain following the scene and the operator's palette, with the colour bar and the marks drawn
// over the result (see ThermalView); without one it takes the general converter.
//
// Threading: a GstVideoFilter; frames are converted on the streaming thread of the sink pad,
// caps are set on it too. Nothing is shared between instances.

// A new converter element (its floating reference sunk), named name when given, mapping 16-bit
// grey through thermal when given.
GstElementRef MakeFrameConverter(const char* name = nullptr, std::shared_ptr<ThermalView> thermal = nullptr);
