/*
 * Condenses a capture object into a small facts record; a graph counts there only when its source
 * exists too.
 */
#include "CaptureChannelFacts.h"

#include "CVMR_Capture.h"

LocalCaptureFacts LocalCaptureFactsOf(const CVMR_Capture& capture)
{
    LocalCaptureFacts facts;
    facts.hasGraph = capture.graph && capture.source;
    facts.hasExtensionUnit = capture.hasExtensionUnit;
    facts.extensionDeviceNode = capture.extensionDeviceNode;
    facts.extensionUnitId = capture.extensionUnitId;
    return facts;
}
