/*
 * Walks the input once, asking at each position whether a well-formed UTF-8 sequence starts there,
 * then copies it, doubles it or turns it into an escape. The decoder and the escaper keep no
 * state, so the result depends on the input alone.
 */
#include "CtlPrintable.h"

#include <cstdio>

namespace {

void Escape(std::string& out, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", value & 0xFFu);
    out += text;
}

// Length of the UTF-8 sequence starting at text[at] and its code point; 0 when it is none.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, unsigned& codePoint)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // The shift leaves the lead byte's payload bits: for length 3, 0x7F >> 3 is 0x0F, so 0xE2
    // contributes 2.
    codePoint = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kLeast[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;  // overlong forms and surrogates
    return length;
}

}  // namespace

std::string PrintableText(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        unsigned codePoint = 0;
        const std::size_t length = Utf8Sequence(text, at, codePoint);
        if (length == 0) {
            Escape(out, static_cast<unsigned char>(text[at]));
            // One byte only, so a valid sequence right after a bad byte is still found.
            ++at;
            continue;
        }
        // A C1 control is escaped by code point: C2 9B comes out as the single \x9B.
        if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F))
            Escape(out, codePoint);
        else if (codePoint == '\\')
            out += "\\\\";
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
