/*
 * Builds the bytes of resource requests, judges how far a received answer has come, and decodes a
 * whole one. The request encoders assemble a bare message first and pass it through Frame last,
 * because the header carries the finished length. On receipt AnswerProgressOf judges the bytes so
 * far, and DecodeValueAnswer or DecodeAcceptAnswer then reads the whole answer. Progress and
 * decoding share PlausibleListLength, so a framed list is cut at the same length that ended the
 * wait for it.
 */
#include "ResourceCodec.h"

#include "LinkResult.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint8_t kFrameMark = 0xFE;
constexpr std::uint8_t kLoginRequest = 0xD0;
constexpr std::uint8_t kGetRequest = 0x01;
constexpr std::uint8_t kSetRequest = 0x11;
constexpr std::uint8_t kValueAnswer = 0x02;
constexpr std::uint8_t kErrorAnswer = 0xFF;

void AppendBigEndian32(ResourceBytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Needs four readable bytes, which the callers ensure. Each byte is widened to unsigned 32 bits
// before the shift, so a first byte of 0x80 or more never lands in the sign bit of an int.
std::uint32_t ReadBigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16)
        | (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The NUL is the only mark of where the path ends; in a set request the value bytes follow it
// directly.
void AppendPath(ResourceBytes& out, std::string_view path)
{
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(0);
}

// Puts the frame header in front of a message when headerLength asks for one.
ResourceBytes Frame(int headerLength, const ResourceBytes& message)
{
    ResourceBytes out;
    out.reserve(message.size() + kFrameHeaderLength);
    // Any length other than 8 sends the message bare. A 10-byte message gets FE 00 00 00 00 00 00
    // 0A in front: the announced length excludes the header itself.
    if (headerLength == kFrameHeaderLength) {
        out = {kFrameMark, 0, 0, 0};
        AppendBigEndian32(out, static_cast<std::uint32_t>(message.size()));
    }
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

// Equals the full size when there is no NUL, which is how LayoutProgress notices a missing
// terminator.
std::size_t TextLength(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin());
}

std::u16string DecodeWideText(std::span<const std::uint8_t> bytes)
{
    std::u16string text;
    // Low byte first: 41 00 42 00 00 00 gives "AB". An odd last byte has no partner and is
    // ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

ResourceValuePtr DecodeList(std::span<const std::uint8_t> bytes)
{
    // Every NUL but the last received byte separates two items.
    std::string text(bytes.begin(), bytes.end());
    // The guard keeps end() - 1 valid. The bytes "a", NUL, "b", NUL become "a", line feed, "b",
    // NUL, and MakeStringValue then stops at the remaining NUL. Without a final NUL the last item
    // is still kept.
    if (!text.empty())
        std::replace(text.begin(), text.end() - 1, '\0', '\n');
    return ResourceValuePtr(MakeStringValue(text));
}

bool HasWideTerminator(std::span<const std::uint8_t> bytes)
{
    // Steps by whole units, since two neighbouring zero bytes may belong to different characters:
    // 41 00 00 42 holds U+0041 and U+4200 and no terminator.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return true;
    return false;
}

// A list's bytes so far end with a NUL: every item that arrived is whole.
AnswerProgress ListProgress(std::span<const std::uint8_t> value)
{
    return !value.empty() && value.back() == 0 ? AnswerProgress::WholeAfterQuiet : AnswerProgress::UntilEnd;
}

// Progress of a message by its own layout, as an answer without frame header is judged.
AnswerProgress LayoutProgress(std::span<const std::uint8_t> message)
{
    if (message.empty())
        return AnswerProgress::Incomplete;
    switch (message[0]) {
    case kErrorAnswer:
    case kSetAccepted:
    case kLoginAccepted: return message.size() >= 2 ? AnswerProgress::Complete : AnswerProgress::Incomplete;
    case kValueAnswer: break;
    // An unknown kind has no layout to wait for, so it ends the receive at once and the decoders
    // refuse it.
    default: return AnswerProgress::Complete;
    }
    if (message.size() < 2)
        return AnswerProgress::Incomplete;
    const auto value = message.subspan(2);
    auto atLeast = [&](std::size_t size) {
        return value.size() >= size ? AnswerProgress::Complete : AnswerProgress::Incomplete;
    };
    switch (message[1]) {
    case kResourceTypeByte: return atLeast(1);
    case kResourceTypeInt: return atLeast(4);
    case kResourceTypeReal: return atLeast(8);
    case kResourceTypeText:
        // A text of which no byte has arrived also counts as WholeAtClose, but DecodeValueAnswer
        // still rejects it because it wants at least one value byte.
        return TextLength(value) < value.size() ? AnswerProgress::Complete : AnswerProgress::WholeAtClose;
    case kResourceTypeWideText:
        return HasWideTerminator(value) ? AnswerProgress::Complete : AnswerProgress::Incomplete;
    case kResourceTypeList:
    case kResourceTypeList2: return ListProgress(value);
    default: return AnswerProgress::Complete;
    }
}

// The message length a frame header announces, when it is plausible for a list answer.
std::optional<std::size_t> PlausibleListLength(std::span<const std::uint8_t> received)
{
    // The length sits in header bytes 4 to 7, so callers must hold all eight header bytes. The
    // upper limit is 65536 - 8 = 65528, as the header counts towards the answer's bound.
    const std::size_t announced = ReadBigEndian32(received.data() + 4);
    if (announced < 3 || announced > kMaxResourceAnswer - kFrameHeaderLength)
        return std::nullopt;
    return announced;
}

bool IsList(std::span<const std::uint8_t> message)
{
    return message.size() >= 2 && message[0] == kValueAnswer
        && (message[1] == kResourceTypeList || message[1] == kResourceTypeList2);
}

// The message of an answer: behind the header, a list cut to the header's plausible length.
std::span<const std::uint8_t> MessageOf(std::span<const std::uint8_t> answer, int headerLength)
{
    auto message = answer.subspan(static_cast<std::size_t>(headerLength));
    // Bytes beyond the announced length would otherwise be decoded as further list items. Other
    // types find their own end, so their header length is not consulted. The minimum plausible
    // length of 3 keeps the cut message long enough for the kind, the type and one value byte.
    if (headerLength == kFrameHeaderLength && IsList(message))
        if (const auto length = PlausibleListLength(answer); length && *length < message.size())
            message = message.first(*length);
    return message;
}

}  // namespace

std::optional<ResourceBytes> EncodeResourceValue(const ResourceValue& value)
{
    ResourceBytes out;
    switch (value.type) {
    case kResourceTypeByte:
        out.push_back(static_cast<std::uint8_t>(value.payload.integer));
        break;
    case kResourceTypeInt:
        AppendBigEndian32(out, static_cast<std::uint32_t>(value.payload.integer));
        break;
    case kResourceTypeReal: {
        // The bit pattern travels unchanged, high byte first: 1.0 is sent as 3F F0 followed by six
        // zero bytes.
        const auto bits = std::bit_cast<std::uint64_t>(value.payload.real);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(bits >> shift));
        break;
    }
    case kResourceTypeText: {
        const char* text = value.payload.text ? value.payload.text : "";
        out.insert(out.end(), text, text + std::strlen(text));
        out.push_back(0);
        break;
    }
    case kResourceTypeWideText:
        // A null pointer ends the loop at once, so a missing wide text is sent as an empty one,
        // the terminator alone.
        for (const char16_t* unit = value.payload.wideText; unit && *unit; ++unit) {
            out.push_back(static_cast<std::uint8_t>(*unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(*unit >> 8));
        }
        out.insert(out.end(), {0, 0});
        break;
    // List types end here too: a received list is held as text, so it can only go back as type 4.
    default:
        return std::nullopt;
    }
    return out;
}

ResourceBytes EncodeLoginRequest(int headerLength, std::string_view user, std::string_view password)
{
    // Each length travels in one byte: never announce fewer bytes than follow.
    user = user.substr(0, 255);
    password = password.substr(0, 255);
    // User "root" with password "abc" gives D0 04, the four letters, 03, the three letters: 10
    // bytes before framing.
    ResourceBytes message{kLoginRequest, static_cast<std::uint8_t>(user.size())};
    message.insert(message.end(), user.begin(), user.end());
    message.push_back(static_cast<std::uint8_t>(password.size()));
    message.insert(message.end(), password.begin(), password.end());
    return Frame(headerLength, message);
}

ResourceBytes EncodeGetRequest(int headerLength, std::string_view path)
{
    ResourceBytes message{kGetRequest};
    AppendPath(message, path);
    return Frame(headerLength, message);
}

std::optional<ResourceBytes> EncodeSetRequest(int headerLength, const ResourceValue& value, std::string_view path)
{
    // Encoded before anything is assembled, so an unsendable type yields no request at all.
    const auto encoded = EncodeResourceValue(value);
    if (!encoded)
        return std::nullopt;
    // The type stands before the path and the value behind it. Integer 5 for path "/a" is 11 02 2F
    // 61 00 00 00 00 05.
    ResourceBytes message{kSetRequest, value.type};
    AppendPath(message, path);
    message.insert(message.end(), encoded->begin(), encoded->end());
    return Frame(headerLength, message);
}

// Surplus bytes behind a fixed-size value are ignored. The result is owned by the returned
// pointer.
ResourceValuePtr DecodeResourceValue(std::uint8_t type, std::span<const std::uint8_t> bytes)
{
    switch (type) {
    case kResourceTypeByte:
        if (bytes.empty())
            return nullptr;
        // The signed cast restores negative bytes: FF becomes -1, matching what
        // EncodeResourceValue sends for -1.
        return ResourceValuePtr(MakeByteValue(static_cast<std::int8_t>(bytes[0])));
    case kResourceTypeInt:
        if (bytes.size() < 4)
            return nullptr;
        return ResourceValuePtr(MakeIntValue(static_cast<std::int32_t>(ReadBigEndian32(bytes.data()))));
    case kResourceTypeReal: {
        if (bytes.size() < 8)
            return nullptr;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | bytes[static_cast<std::size_t>(i)];
        return ResourceValuePtr(MakeDoubleValue(std::bit_cast<double>(bits)));
    }
    case kResourceTypeText:
        return ResourceValuePtr(MakeStringValue(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), TextLength(bytes))));
    case kResourceTypeList:
    case kResourceTypeList2:
        return DecodeList(bytes);
    case kResourceTypeWideText:
        return ResourceValuePtr(MakeWideStringValue(DecodeWideText(bytes)));
    default:
        return nullptr;
    }
}

int DecodeValueAnswer(std::span<const std::uint8_t> answer, int headerLength, ResourceValuePtr& value)
{
    const auto h = static_cast<std::size_t>(headerLength);
    // At least one message byte must follow the header, because message[0] is read below without
    // another check.
    if (answer.size() <= h)
        return kLinkBadAnswer;
    const auto message = MessageOf(answer, headerLength);
    if (message[0] == kValueAnswer && message.size() > 2) {
        // Decoded into a local first, so a failure leaves the caller's earlier value in place.
        auto decoded = DecodeResourceValue(message[1], message.subspan(2));
        if (!decoded)
            return kLinkBadAnswer;
        value = std::move(decoded);
        return 0;
    }
    if (message[0] == kErrorAnswer && message.size() >= 2)
        return message[1];
    return kLinkBadAnswer;
}

int DecodeAcceptAnswer(std::span<const std::uint8_t> answer, int headerLength, std::uint8_t acceptCode)
{
    const auto h = static_cast<std::size_t>(headerLength);
    if (answer.size() < h + 2)
        return kLinkBadAnswer;
    const std::uint8_t kind = answer[h];
    const std::uint8_t code = answer[h + 1];
    // An accept kind with a nonzero code is not passed on as a camera code; it falls through to
    // kLinkBadAnswer.
    if (kind == acceptCode && code == 0)
        return 0;
    // An error answer with code 0 returns 0 here, the same result as an acceptance.
    if (kind == kErrorAnswer)
        return code;
    return kLinkBadAnswer;
}

AnswerProgress AnswerProgressOf(std::span<const std::uint8_t> received, int headerLength)
{
    if (headerLength != kFrameHeaderLength)
        return LayoutProgress(received);
    if (received.size() < kFrameHeaderLength)
        return AnswerProgress::Incomplete;
    const auto message = received.subspan(kFrameHeaderLength);
    // With a header, only lists go on to the announced length. A NUL at the end of a framed list
    // may merely close one item, so WholeAfterQuiet is never returned here.
    switch (LayoutProgress(message)) {
    case AnswerProgress::WholeAtClose: return AnswerProgress::Incomplete;
    case AnswerProgress::UntilEnd:
    case AnswerProgress::WholeAfterQuiet: break;
    case AnswerProgress::Incomplete: return AnswerProgress::Incomplete;
    case AnswerProgress::Complete: return AnswerProgress::Complete;
    }
    // A list announced as 12 bytes stays Incomplete at 10. More than 12 is Complete too, and
    // MessageOf drops the surplus.
    if (const auto length = PlausibleListLength(received))
        return message.size() >= *length ? AnswerProgress::Complete : AnswerProgress::Incomplete;
    return AnswerProgress::UntilEnd;
}

bool IsWholeAtClose(AnswerProgress progress)
{
    return progress == AnswerProgress::UntilEnd || progress == AnswerProgress::WholeAfterQuiet
        || progress == AnswerProgress::WholeAtClose;
}

// Differs from IsWholeAtClose only in WholeAtClose: silence does not prove that an unterminated
// text has ended, while a closed connection does.
bool IsWholeAtTimeLimit(AnswerProgress progress)
{
    return progress == AnswerProgress::UntilEnd || progress == AnswerProgress::WholeAfterQuiet;
}
