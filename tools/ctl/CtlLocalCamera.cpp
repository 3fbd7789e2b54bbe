/*
 * Finds the control channel behind a device node, carries one request block through it and judges
 * the answer. CtlLocalExchange first asks CameraFacts what the node is, trying IEEE-1394 before
 * USB, then runs the exchange with a driver built from those facts. CtlLocalAnswerStatus reads the
 * answer left in the same block, so it is meaningful only after an exchange that returned 0. Each
 * failure is printed where it is found, and callers just pass the status on.
 */
#include "CtlLocalCamera.h"

#include "CtlCommand.h"
#include "CtlCommandLine.h"

#include "FirewireCaptureDevices.h"

#include "LinuxCaptureDriver.h"
#include "LocalChannelText.h"
#include "LocalResourceChannel.h"
#include "UvcTopology.h"

#include <cstdio>
#include <memory>

namespace {

// Compared as text with the IDs of the USB function, so letter case and leading zeros count.
constexpr const char* kMakerVendor = "7a3e";
constexpr const char* kCameraProduct = "1004";

// Returns the status as well, so that a caller can print and leave in one statement.
int Fail(const std::string& node, const std::string& what)
{
    std::fprintf(stderr, "vexo-ctl: %s: %s\n", node.c_str(), what.c_str());
    return kCtlLocalFailure;
}

std::string HexByte(std::uint8_t value)
{
    // Two digits and the terminating zero: 10 becomes "0A".
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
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

// An IEEE-1394 camera's device file: raw AV/C commands through FCP. None when node is no
// device file of the bus; when it is one but no camera, also none, with done set after saying so.
std::optional<LocalCaptureFacts> FirewireFacts(const std::string& node, bool& done)
{
    FirewireNodeProblem problem = FirewireNodeProblem::None;
    const std::optional<VideoCaptureDevice> camera = FirewireCameraOfNode(node, problem);
    if (camera)
        return LocalCaptureFacts{true, false, "", 0, camera->node};
    // Any other problem is left unprinted, because the node may still be a USB camera, which the
    // caller tries next.
    if (problem == FirewireNodeProblem::NotACamera) {
        Fail(node, "not a camera (an IEEE-1394 node without camera units)");
        done = true;
    }
    return std::nullopt;
}

// Where the camera's control channel is, or none after printing why the node is no camera of ours.
std::optional<LocalCaptureFacts> CameraFacts(const std::string& node)
{
    bool done = false;
    // An empty result alone is ambiguous. With done set the message is already out, and going on
    // to the USB check would print a second one for the same node.
    if (std::optional<LocalCaptureFacts> firewire = FirewireFacts(node, done); firewire || done)
        return firewire;
    VideoNodeProblem problem = VideoNodeProblem::None;
    const std::unique_ptr<UvcTopology> topology = OpenUvcTopologyOfNode(node, problem);
    if (!topology) {
        Fail(node, ProblemText(problem));
        return std::nullopt;
    }
    // A reference into the topology object, which therefore has to stay alive until the end of the
    // function.
    const UvcFunction& function = topology->Function();
    if (function.usbVendor != kMakerVendor || function.usbProduct != kCameraProduct) {
        Fail(node, "not a VEXO camera (USB " + function.usbVendor + ":" + function.usbProduct + ")");
        return std::nullopt;
    }
    // The 0 holds the place of the unit number until the loop finds it; these facts are not
    // returned without one.
    LocalCaptureFacts facts{true, true, topology->DeviceNode(), 0, ""};
    for (const UvcNode& unit : function.nodes) {
        // The first unit of this type wins, and later ones are not looked at.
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
    // Only an absolute path counts: "/dev/video0" is a node, while "video0" is taken for a network
    // address.
    return camera.starts_with("/");
}

int CtlLocalExchange(const std::string& node, LocalRequestBlock& block)
{
    // CameraFacts has already printed the reason, so nothing is added here.
    const auto facts = CameraFacts(node);
    if (!facts)
        return kCtlLocalFailure;
    LinuxCaptureDriver driver(*facts);
    const int result = LocalResourceExchange(block.length, &driver, block.bytes.data());
    if (result < 0)
        return Fail(node, LocalFailureReason(result, LocalChannelNode(*facts)) + " (" + LocalResultText(result) + ")");
    // Filled only for an IEEE-1394 camera. There an exchange can succeed on the bus while the AV/C
    // response itself says that the command was not answered, so the first byte of the block is
    // examined as well.
    if (!facts->avcDeviceNode.empty()) {
        if (const std::string reason = AvcNoAnswerReason(block.bytes.data()); !reason.empty())
            return Fail(node, reason + " (AV/C response type 0x" + HexByte(block.bytes[0]) + ")");
    }
    return 0;
}

int CtlLocalAnswerStatus(const std::string& node, const LocalRequestBlock& block, std::string_view path, bool write)
{
    const std::uint8_t kind = block.bytes[kLocalMessageOffset];
    const std::uint8_t code = block.bytes[kLocalMessageOffset + 1];
    // Tested first, so that a refusal is reported with the camera's own code and not as a
    // malformed answer.
    if (IsLocalRefusal(block)) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", node.c_str(), CameraRefusalText(code, path, false).c_str());
        return kCtlCameraError;
    }
    // Both bytes zero mean that no answer was put into the block.
    if (kind == 0 && code == 0)
        return Fail(node, "no answer from the camera within 6350 ms");
    // A write is confirmed by kind 0x12 with code 0, while a read needs kind 0x02 and its second
    // byte is not checked. A read answered with 0x12 is therefore malformed.
    if (write ? (kind == 0x12 && code == 0) : kind == 0x02)
        return 0;
    return Fail(node, "malformed answer (unexpected kind or layout)");
}
