/*
 * Renders camera bytes as text a terminal will show rather than obey. ASCII is settled byte by
 * byte; from 0x80 up, a strict decoder decides whether a whole sequence is copied, escaped as a C1
 * control, or escaped one byte at a time. Standard output gets this treatment when it is a
 * terminal, otherwise an unchanged copy.
 */
#include "CtlTerminalText.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

void AppendEscaped(std::string& out, std::uint8_t byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// Length of the well-formed UTF-8 sequence at `at` and its code point; 0 when it is not one.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& codePoint)
{
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    // C0 and C1 could begin nothing but overlong forms, and F5 upward would exceed U+10FFFF, so
    // none of them counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The lead byte alone does not settle it: E0 80 80 decodes to 0, below the three-byte minimum,
    // and F4 90 80 80 to 0x110000.
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < minimum || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    // A lower bound: nothing is dropped, and an escape turns one byte into four.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                AppendEscaped(out, byte);
            else if (byte == '\\')
                out += "\\\\";
            else
                out += static_cast<char>(byte);
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, at, codePoint);
        if (length == 0 || (codePoint >= 0x80 && codePoint <= 0x9F)) {
            // Not UTF-8, or a C1 control: every byte of it escaped.
            const std::size_t end = length == 0 ? at + 1 : at + length;
            // C2 9B becomes \xc2\x9b, while a stray byte moves at by one so that decoding resumes
            // right behind it.
            for (; at < end; ++at)
                AppendEscaped(out, static_cast<std::uint8_t>(text[at]));
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string TextForStandardOutput(std::string_view text)
{
    if (::isatty(STDOUT_FILENO))
        return EscapeForTerminal(text);
    return std::string(text);
}
