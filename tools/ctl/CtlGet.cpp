/*
 * Reads one resource of a camera and writes its value as a single line on standard output. RunGet
 * chooses the way by the form of the camera argument: a device node goes through ReadLocalCamera,
 * and anything else is asked over the network. Both ways fill the same ResourceValuePtr, which
 * Printable then turns into text. A failure leaves one line on standard error and an exit status,
 * and standard output stays empty.
 */
#include "CtlCommand.h"
#include "CtlResourceArguments.h"
#include "CtlTerminalText.h"

#include "CtlLocalCamera.h"
#include "NetworkResourceExchange.h"

#include <QString>

#include <charconv>
#include <cstdio>

namespace {

std::string Printable(const ResourceValue& value)
{
    // The type tag decides which payload member may be read. A type not listed here becomes empty
    // text, not an error.
    switch (value.type) {
    case kResourceTypeByte:
    case kResourceTypeInt: return std::to_string(value.payload.integer);
    case kResourceTypeReal: {
        char text[64];
        // Without a format argument to_chars writes the shortest digits that read back to the same
        // number, so 0.5 prints as 0.5. It adds no terminating zero, so the string is built from
        // the range up to the returned pointer.
        const auto end = std::to_chars(text, text + sizeof text, value.payload.real).ptr;
        return std::string(text, end);
    }
    case kResourceTypeText: return value.payload.text;
    case kResourceTypeWideText: return QString::fromUtf16(value.payload.wideText).toStdString();
    default: return {};
    }
}

// The value through the camera's device node; 0 or the exit status after the error line.
int ReadLocalCamera(const std::string& node, const std::string& path, ResourceValuePtr& value)
{
    // The same block carries the request out and the answer back.
    auto block = BuildLocalReadBlock(path);
    if (!block) {
        std::fprintf(stderr, "vexo-ctl: the path is too long for a local camera\n");
        return kCtlUsageError;
    }
    if (const int status = CtlLocalExchange(node, *block); status != 0)
        return status;
    // Must come before decoding: a refusal or a missing answer is reported here with its own
    // message, and only an answer of the read kind reaches the decoder.
    if (const int status = CtlLocalAnswerStatus(node, *block, path, false); status != 0)
        return status;
    value = DecodeLocalValueAnswer(*block);
    if (!value) {
        std::fprintf(stderr, "vexo-ctl: %s: malformed answer (unexpected kind or layout)\n", node.c_str());
        return kCtlLocalFailure;
    }
    return 0;
}

}  // namespace

int RunGet(const std::vector<std::string>& arguments)
{
    const auto parsed = ParseResourceArguments(arguments, 2, "get ADDRESS|DEVICE PATH [--header]");
    if (!parsed)
        return kCtlUsageError;
    const std::string& address = parsed->positional[0];
    ResourceValuePtr value;
    if (IsDeviceNodeArgument(address)) {
        const int status = ReadLocalCamera(address, parsed->positional[1], value);
        if (status != 0)
            return status;
    } else {
        LinkFailure failure = LinkFailure::None;
        const int result = NetworkResourceGet(address, parsed->headerLength, parsed->positional[1], value, &failure);
        if (result != 0)
            return ReportLinkFailure(address, result, failure, parsed->positional[1]);
    }
    // A network request can succeed with result 0 and still leave no value. The local way has
    // already returned in that case.
    if (!value) {
        std::fprintf(stderr, "vexo-ctl: %s: the camera answered without a value (error code 0)\n", address.c_str());
        return kCtlCameraError;
    }
    // The newline is added after the conversion, so it is not itself passed through
    // TextForStandardOutput.
    const std::string text = TextForStandardOutput(Printable(*value)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
