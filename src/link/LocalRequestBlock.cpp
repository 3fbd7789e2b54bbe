/*
 * Packs a read or write request into the fixed block that LocalResourceExchange carries, and
 * judges the answer left in the same block. Both builders assemble the message first and let
 * BlockWith check its size and add the header. An answer can be neither a value nor a refusal, so
 * callers need both checks.
 */
#include "LocalRequestBlock.h"

#include "ResourceCodec.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::array<std::uint8_t, kLocalMessageOffset> kAvcVendorHeader{0x00, 0x38, 0x00, 0x00, 0x5C, 0x2E};
constexpr std::uint8_t kGetRequest = 0x01;
constexpr std::uint8_t kSetRequest = 0x11;
constexpr std::uint8_t kValueAnswer = 0x02;
constexpr std::uint8_t kErrorAnswer = 0xFF;

std::optional<LocalRequestBlock> BlockWith(std::span<const std::uint8_t> message)
{
    // The header leaves 506 bytes for the message. A read spends two of them on the request code
    // and the closing zero, so its path may have up to 504 characters.
    if (kLocalMessageOffset + message.size() > kLocalBlockSize)
        return std::nullopt;
    LocalRequestBlock block;
    std::copy(kAvcVendorHeader.begin(), kAvcVendorHeader.end(), block.bytes.begin());
    std::copy(message.begin(), message.end(), block.bytes.begin() + kLocalMessageOffset);
    // A read of a 10-character path makes a 12-byte message and a length of 18.
    block.length = static_cast<std::uint32_t>(kLocalMessageOffset + message.size());
    return block;
}

}  // namespace

std::optional<LocalRequestBlock> BuildLocalReadBlock(std::string_view path)
{
    ResourceBytes message{kGetRequest};
    message.insert(message.end(), path.begin(), path.end());
    message.push_back(0);
    return BlockWith(message);
}

std::optional<LocalRequestBlock> BuildLocalWriteBlock(const ResourceValue& value, std::string_view path)
{
    // The type goes before the path and the value bytes after the path's closing zero, so the zero
    // marks where the value starts.
    ResourceBytes message{kSetRequest, value.type};
    message.insert(message.end(), path.begin(), path.end());
    message.push_back(0);
    if (const auto encoded = EncodeResourceValue(value))
        message.insert(message.end(), encoded->begin(), encoded->end());
    return BlockWith(message);
}

ResourceValuePtr DecodeLocalValueAnswer(const LocalRequestBlock& block)
{
    const auto& bytes = block.bytes;
    const std::uint8_t type = bytes[kLocalMessageOffset + 1];
    if (bytes[kLocalMessageOffset] != kValueAnswer || !IsSendableResourceType(type))
        return nullptr;
    // The block's length is not consulted: the decoder gets all 504 bytes from offset 8 and has to
    // find the value's end itself.
    return DecodeResourceValue(type, std::span(bytes).subspan(kLocalMessageOffset + 2));
}

bool IsLocalRefusal(const LocalRequestBlock& block)
{
    return block.bytes[kLocalMessageOffset] == kErrorAnswer;
}
