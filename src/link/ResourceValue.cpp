/*
 * Creates and releases typed values on the heap. The Make functions set the type and fill the
 * matching union member, and FreeResourceValue relies on that type to pick which text to delete,
 * so type and payload must change together.
 */
#include "ResourceValue.h"

#include <algorithm>

namespace {

// Copies into a new array that the value will own, always adding a terminator. Five characters
// "ab", NUL, "cd" give a three-character array: "ab" and the terminator. A text without NUL is
// copied whole.
template <typename Char>
Char* CopyTerminated(std::basic_string_view<Char> text)
{
    const auto end = std::find(text.begin(), text.end(), Char{0});
    const auto length = static_cast<std::size_t>(end - text.begin());
    auto* copy = new Char[length + 1];
    std::copy(text.begin(), end, copy);
    copy[length] = Char{0};
    return copy;
}

ResourceValue* MakeValue(std::uint8_t type)
{
    auto* value = new ResourceValue;
    value->type = type;
    return value;
}

}  // namespace

ResourceValue* MakeByteValue(std::int8_t byte)
{
    auto* value = MakeValue(kResourceTypeByte);
    // Widening keeps the sign, so -1 stays -1 in the 32-bit member.
    value->payload.integer = byte;
    return value;
}

ResourceValue* MakeIntValue(std::int32_t integer)
{
    auto* value = MakeValue(kResourceTypeInt);
    value->payload.integer = integer;
    return value;
}

ResourceValue* MakeDoubleValue(double real)
{
    auto* value = MakeValue(kResourceTypeReal);
    value->payload.real = real;
    return value;
}

ResourceValue* MakeStringValue(std::string_view text)
{
    auto* value = MakeValue(kResourceTypeText);
    value->payload.text = CopyTerminated(text);
    return value;
}

ResourceValue* MakeWideStringValue(std::u16string_view text)
{
    auto* value = MakeValue(kResourceTypeWideText);
    value->payload.wideText = CopyTerminated(text);
    return value;
}

void FreeResourceValue(ResourceValue* value)
{
    if (!value)
        return;
    // Both texts came from new[], hence delete[], and each through its own pointer type. Numeric
    // types own nothing beyond the record.
    if (value->type == kResourceTypeText)
        delete[] value->payload.text;
    else if (value->type == kResourceTypeWideText)
        delete[] value->payload.wideText;
    delete value;
}

bool IsSendableResourceType(std::uint8_t type)
{
    return type == kResourceTypeByte || type == kResourceTypeInt || type == kResourceTypeReal
        || type == kResourceTypeText || type == kResourceTypeWideText;
}
