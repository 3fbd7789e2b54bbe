/*
 * Writes one resource of a camera: the type word picks how the value text is parsed, and the
 * address picks the way out, a device node on this machine or the network. The value is complete
 * before either way is taken, so a malformed one is refused without contacting a camera. Whatever
 * happens comes back as the command's exit status.
 */
#include "CtlCommand.h"
#include "CtlResourceArguments.h"

#include "CtlLocalCamera.h"
#include "NetworkResourceExchange.h"
#include "WideText.h"

#include <charconv>
#include <cstdio>

namespace {

template <typename Number>
std::optional<Number> NumberOf(const std::string& text)
{
    Number number{};
    // from_chars stops at the first character it cannot use and takes no leading blank or plus
    // sign. The end check below then refuses "12x", and a number out of range sets error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

ResourceValue* ValueOf(const std::string& type, const std::string& text)
{
    if (type == "byte") {
        const auto number = NumberOf<int>(text);
        // Both signed and unsigned spellings of a byte are taken: 200 is stored as -56, the same
        // eight bits.
        return number && *number >= -128 && *number <= 255 ? MakeByteValue(static_cast<std::int8_t>(*number)) : nullptr;
    }
    if (type == "int") {
        const auto number = NumberOf<std::int32_t>(text);
        return number ? MakeIntValue(*number) : nullptr;
    }
    if (type == "real") {
        const auto number = NumberOf<double>(text);
        return number ? MakeDoubleValue(*number) : nullptr;
    }
    if (type == "text")
        return MakeStringValue(text);
    if (type == "wide")
        return MakeWideStringValue(WideTextForCamera(text));
    return nullptr;
}

int WriteLocalCamera(const std::string& node, const std::string& path, const ResourceValue& value)
{
    auto block = BuildLocalWriteBlock(value, path);
    if (!block) {
        std::fprintf(stderr, "vexo-ctl: the path and value are too long for a local camera\n");
        return kCtlUsageError;
    }
    // The block is read as an answer only once the exchange has returned 0.
    if (const int status = CtlLocalExchange(node, *block); status != 0)
        return status;
    return CtlLocalAnswerStatus(node, *block, path, true);
}

}  // namespace

int RunSet(const std::vector<std::string>& arguments)
{
    const auto parsed = ParseResourceArguments(arguments, 4, "set ADDRESS|DEVICE PATH TYPE VALUE [--header]");
    if (!parsed)
        return kCtlUsageError;
    // These names refer into parsed, whose count of 4 makes the indexes valid.
    const auto& [address, path, type, text] =
        std::tie(parsed->positional[0], parsed->positional[1], parsed->positional[2], parsed->positional[3]);
    const ResourceValuePtr value(ValueOf(type, text));
    if (!value) {
        std::fprintf(stderr, "vexo-ctl: \"%s\" is not a value of type %s (byte, int, real, text, wide)\n",
                     text.c_str(), type.c_str());
        return kCtlUsageError;
    }
    if (IsDeviceNodeArgument(address))
        return WriteLocalCamera(address, path, *value);
    LinkFailure failure = LinkFailure::None;
    const int result = NetworkResourceSet(*value, address, parsed->headerLength, path, &failure);
    return result == 0 ? 0 : ReportLinkFailure(address, result, failure, path);
}
