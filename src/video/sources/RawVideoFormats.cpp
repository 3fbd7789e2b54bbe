/*
 * Maps raw GStreamer format names to four-character codes and back. A small table is consulted in
 * both directions; towards the code, GStreamer's own mapping serves as fallback.
 * RawFormatOfGstPayload decodes base64 caps, parses them and passes the format field of the first
 * structure to the same mapping.
 */
#include "RawVideoFormats.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <memory>

namespace {

struct FormatPair {
    const char* gstFormat;
    const char* fourCC;
};
// Where the camera's own names differ from GStreamer's codes.
constexpr FormatPair kFormats[] = {
    {"YUY2", "YUY2"}, {"UYVY", "UYVY"}, {"GRAY8", "Y800"}, {"GRAY16_LE", "Y160"},
};

// The longest caps text accepted from a session description.
constexpr std::size_t kMaxCapsText = 4096;

}  // namespace

std::string FourCCForRawFormat(const char* gstFormat)
{
    for (const FormatPair& pair : kFormats)
        if (std::strcmp(pair.gstFormat, gstFormat) == 0)
            return pair.fourCC;
    const guint32 code = gst_video_format_to_fourcc(gst_video_format_from_string(gstFormat));
    if (code == 0)
        return {};
    // The first character sits in the lowest byte: 0x3231564e becomes "NV12".
    return std::string{static_cast<char>(code & 0xff), static_cast<char>((code >> 8) & 0xff),
                       static_cast<char>((code >> 16) & 0xff), static_cast<char>((code >> 24) & 0xff)};
}

const char* RawFormatForFourCC(std::string_view fourCC)
{
    for (const FormatPair& pair : kFormats)
        if (fourCC == pair.fourCC)
            return pair.gstFormat;
    return nullptr;
}

std::string RawFormatOfGstPayload(std::string_view base64Caps)
{
    // Checked before decoding, so at most 3072 bytes are decoded and parsed.
    if (base64Caps.empty() || base64Caps.size() > kMaxCapsText)
        return {};
    // Parsing caps needs GStreamer's types; a session description may be read before any graph.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // GLib needs a terminated string, which a string_view does not guarantee.
    const std::string encoded(base64Caps);
    gsize length = 0;
    std::unique_ptr<guchar, decltype(&g_free)> decoded(g_base64_decode(encoded.c_str(), &length), &g_free);
    if (!decoded || length == 0)
        return {};
    // The decoded bytes may or may not end in a NUL; strnlen stops at the first one or at length,
    // and the copy supplies the terminator for the parser.
    const std::string text(reinterpret_cast<const char*>(decoded.get()), strnlen(reinterpret_cast<const char*>(decoded.get()), length));
    std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> caps(gst_caps_from_string(text.c_str()), &gst_caps_unref);
    // Caps of ANY also have size 0, so past this test index 0 is valid.
    if (!caps || gst_caps_get_size(caps.get()) == 0)
        return {};
    const GstStructure* structure = gst_caps_get_structure(caps.get(), 0);
    if (!gst_structure_has_name(structure, "video/x-raw"))
        return {};
    const gchar* format = gst_structure_get_string(structure, "format");
    return format ? FourCCForRawFormat(format) : std::string();
}
