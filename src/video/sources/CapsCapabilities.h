#pragma once

#include "Capability.h"
#include "GstRef.h"

#include <vector>

// Between GStreamer caps of raw camera video and capabilities:
//   YUY2 <-> "YUY2", UYVY <-> "UYVY", GRAY8 <-> "Y800", GRAY16_LE <-> "Y160", image/jpeg -> "MJPG",
//   other raw formats by their four-character code. Each caps structure with a fixed size is one
//   capability; its rate range comes from the framerate field (value, list or range).
std::vector<Capability> CapabilitiesFromCaps(const GstCaps* caps);
// Caps that select exactly this capability at its average rate; empty for a subtype GStreamer
// cannot name.
GstCapsRef CapsForCapability(const Capability& capability);
