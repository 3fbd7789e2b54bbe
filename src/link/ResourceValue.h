#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// Type codes of camera values. 5 and 6 exist only on the wire: a received list is held as text.
inline constexpr std::uint8_t kResourceTypeByte = 1;
inline constexpr std::uint8_t kResourceTypeInt = 2;
inline constexpr std::uint8_t kResourceTypeReal = 3;
inline constexpr std::uint8_t kResourceTypeText = 4;
inline constexpr std::uint8_t kResourceTypeList = 5;
inline constexpr std::uint8_t kResourceTypeList2 = 6;
inline constexpr std::uint8_t kResourceTypeWideText = 7;

// A typed camera value. Types 1 and 2 use `integer` (a byte is sign-extended), 3 `real`,
// 4 an owned NUL-terminated `text`, 7 an owned zero-terminated UTF-16 `wideText`.
struct ResourceValue {
    std::uint8_t type = 0;
    union Payload {
        std::int32_t integer;
        double real;
        char* text;
        char16_t* wideText;
    } payload{};
};

// Each returns a new value the caller releases with FreeResourceValue (or holds in a
// ResourceValuePtr). Texts are copied up to their first terminator.
ResourceValue* MakeByteValue(std::int8_t value);
ResourceValue* MakeIntValue(std::int32_t value);
ResourceValue* MakeDoubleValue(double value);
ResourceValue* MakeStringValue(std::string_view text);
ResourceValue* MakeWideStringValue(std::u16string_view text);

// Releases the record and, for types 4 and 7, its text. Null is accepted.
void FreeResourceValue(ResourceValue* value);

struct ResourceValueDeleter {
    void operator()(ResourceValue* value) const { FreeResourceValue(value); }
};
using ResourceValuePtr = std::unique_ptr<ResourceValue, ResourceValueDeleter>;

// True for the types a set request may carry (1, 2, 3, 4, 7).
bool IsSendableResourceType(std::uint8_t type);
