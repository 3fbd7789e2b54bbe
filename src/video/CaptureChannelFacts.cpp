#include "CaptureChannelFacts.h"

#include "CVMR_Capture.h"

LocalCaptureFacts LocalCaptureFactsOf(const CVMR_Capture& capture)
{
    LocalCaptureFacts facts;
    facts.hasGraph = capture.graph && capture.source;
    // The flag outlives a graph built for another device; an IEEE-1394 camera played after the
    // maker's USB camera is still reached by its own way, never through the USB one's.
    facts.hasExtensionUnit = capture.hasExtensionUnit && capture.avcDeviceNode.empty();
    facts.extensionDeviceNode = capture.extensionDeviceNode;
    facts.extensionUnitId = capture.extensionUnitId;
    facts.avcDeviceNode = capture.avcDeviceNode;
    return facts;
}
