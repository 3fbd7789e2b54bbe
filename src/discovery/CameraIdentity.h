#pragma once

#include "CDevice.h"

#include <string>

// The one name under which a camera is remembered across runs (cameras added by address, and
// whatever else is kept per camera): its serial number when the camera reported one, else its
// network address, else its capture device path; empty when the record has none of them.
// A serial survives a change of address or port, so it is preferred.
//
// Threading: reads the record's guarded fields each under its own guard; any thread.
std::string CameraIdentity(const CDevice& device);
