#include "CtlCommand.h"
#include "CtlResourceArguments.h"
#include "CtlTerminalText.h"

#include "NetworkResourceExchange.h"

#include <QString>

#include <charconv>
#include <cstdio>

namespace {

std::string Printable(const ResourceValue& value)
{
    switch (value.type) {
    case kResourceTypeByte:
    case kResourceTypeInt: return std::to_string(value.payload.integer);
    case kResourceTypeReal: {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, value.payload.real).ptr;
        return std::string(text, end);
    }
    case kResourceTypeText: return value.payload.text;
    case kResourceTypeWideText: return QString::fromUtf16(value.payload.wideText).toStdString();
    default: return {};
    }
}

}  // namespace

int RunGet(const std::vector<std::string>& arguments)
{
    const auto parsed = ParseResourceArguments(arguments, 2, "get ADDRESS PATH [--header]");
    if (!parsed)
        return kCtlUsageError;
    const std::string& address = parsed->positional[0];
    ResourceValuePtr value;
    LinkFailure failure = LinkFailure::None;
    const int result = NetworkResourceGet(address, parsed->headerLength, parsed->positional[1], value, &failure);
    if (result != 0)
        return ReportLinkFailure(address, result, failure);
    if (!value) {
        std::fprintf(stderr, "vexo-ctl: %s: the camera answered without a value (error code 0)\n", address.c_str());
        return kCtlCameraError;
    }
    const std::string text = TextForStandardOutput(Printable(*value)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
