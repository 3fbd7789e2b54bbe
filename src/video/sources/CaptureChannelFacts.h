#pragma once

#include "LinuxCaptureDriver.h"

class CVMR_Capture;

// What the local resource channel needs of the video object: whether a graph with a capture
// source exists, and where the maker's USB camera has its extension unit. Read on the
// any thread from the facts the graph thread published last; the copy may travel to another.
LocalCaptureFacts LocalCaptureFactsOf(const CVMR_Capture& capture);
