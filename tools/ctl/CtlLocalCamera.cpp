#include "CtlLocalCamera.h"

#include "CtlCommand.h"

#include "LinuxCaptureDriver.h"
#include "LocalChannelText.h"
#include "LocalResourceChannel.h"
#include "UvcTopology.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kMakerVendor = "7a3e";
constexpr const char* kCameraProduct = "1004";

int Fail(const std::string& node, const std::string& what)
{
    std::fprintf(stderr, "vexo-ctl: %s: %s\n", node.c_str(), what.c_str());
    return kCtlLocalFailure;
}

const char* ProblemText(VideoNodeProblem problem)
{
    switch (problem) {
    case VideoNodeProblem::Missing: return "no such device node";
    case VideoNodeProblem::NotADeviceNode: return "not a device node";
    case VideoNodeProblem::NotAVideoDevice: return "not a video capture device";
    default: return "not a VEXO camera (no USB video function)";
    }
}

// Where the camera's extension unit is, or none after printing why the node is no camera of ours.
std::optional<LocalCaptureFacts> CameraFacts(const std::string& node)
{
    VideoNodeProblem problem = VideoNodeProblem::None;
    const std::unique_ptr<UvcTopology> topology = OpenUvcTopologyOfNode(node, problem);
    if (!topology) {
        Fail(node, ProblemText(problem));
        return std::nullopt;
    }
    const UvcFunction& function = topology->Function();
    if (function.usbVendor != kMakerVendor || function.usbProduct != kCameraProduct) {
        Fail(node, "not a VEXO camera (USB " + function.usbVendor + ":" + function.usbProduct + ")");
        return std::nullopt;
    }
    LocalCaptureFacts facts{true, true, topology->DeviceNode(), 0};
    for (const UvcNode& unit : function.nodes) {
        if (unit.subtype == kNodeTypeDevSpecific) {
            facts.extensionUnitId = unit.id;
            return facts;
        }
    }
    Fail(node, "not a VEXO camera (no extension unit)");
    return std::nullopt;
}

}  // namespace

bool IsDeviceNodeArgument(const std::string& camera)
{
    return camera.starts_with("/");
}

int CtlLocalExchange(const std::string& node, LocalRequestBlock& block)
{
    const auto facts = CameraFacts(node);
    if (!facts)
        return kCtlLocalFailure;
    LinuxCaptureDriver driver(*facts);
    const int result = LocalResourceExchange(block.length, &driver, block.bytes.data());
    if (result < 0)
        return Fail(node, LocalFailureReason(result, facts->extensionDeviceNode) + " (" + LocalResultText(result) + ")");
    return 0;
}

int CtlLocalAnswerStatus(const std::string& node, const LocalRequestBlock& block, bool write)
{
    const std::uint8_t kind = block.bytes[kLocalMessageOffset];
    const std::uint8_t code = block.bytes[kLocalMessageOffset + 1];
    if (IsLocalRefusal(block)) {
        std::fprintf(stderr, "vexo-ctl: %s: camera error %d\n", node.c_str(), code);
        return kCtlCameraError;
    }
    if (kind == 0 && code == 0)
        return Fail(node, "no answer from the camera within 6350 ms");
    if (write ? (kind == 0x12 && code == 0) : kind == 0x02)
        return 0;
    return Fail(node, "malformed answer (unexpected kind or layout)");
}
