#include "CaptureChannelFacts.h"

#include "CVMR_Capture.h"

LocalCaptureFacts LocalCaptureFactsOf(const CVMR_Capture& capture)
{
    // As the last build or tear-down left them: safe to read while the worker builds.
    return capture.Published().local;
}
