#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// What tells a finished Matroska file from one whose writer never got to its end, read from the
// file's own EBML elements: a writer that finishes goes back to fill in the segment's size and
// the duration, and appends the index (Cues); a file cut off keeps the segment size "unknown",
// a duration of 0 and no index. Also counts the frames (blocks) of the clusters it can walk.
struct MatroskaFacts {
    bool readable = false;          // an EBML header followed by a segment
    bool segmentSizeKnown = false;
    bool hasCues = false;
    double durationSeconds = 0;     // Info/Duration scaled by TimecodeScale
    int blocks = 0;                 // SimpleBlock and BlockGroup elements in the walked clusters
    std::uintmax_t bytes = 0;

    bool Finished() const { return readable && segmentSizeKnown && hasCues && durationSeconds > 0; }
};

namespace matroska_facts {

// Element ids, with their length-marker bits as Matroska writes them.
constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimecodeScale = 0x2AD7B1;
constexpr std::uint32_t kDuration = 0x4489;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kCues = 0x1C53BB6B;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlockGroup = 0xA0;
constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};

struct Element {
    std::uint32_t id = 0;
    std::uint64_t size = 0;  // kUnknownSize when the writer left it open
    std::size_t data = 0;    // offset of the element's data
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}

    // The element header at offset, or false when it does not fit in the file.
    bool HeaderAt(std::size_t offset, Element& element) const
    {
        std::size_t at = offset;
        std::uint64_t id = 0;
        int idLength = 0;
        if (!Vint(at, id, idLength, true) || idLength > 4)
            return false;
        std::uint64_t size = 0;
        int sizeLength = 0;
        if (!Vint(at, size, sizeLength, false))
            return false;
        element.id = static_cast<std::uint32_t>(id);
        element.size = size == (std::uint64_t{1} << (7 * sizeLength)) - 1 ? kUnknownSize : size;
        element.data = at;
        return true;
    }

    std::uint64_t Unsigned(const Element& element) const
    {
        std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < element.size && element.data + i < bytes.size(); ++i)
            value = value << 8 | bytes[element.data + i];
        return value;
    }

    double Float(const Element& element) const
    {
        const std::uint64_t raw = Unsigned(element);
        if (element.size == 4) {
            const auto narrow = static_cast<std::uint32_t>(raw);
            float value;
            std::memcpy(&value, &narrow, sizeof value);
            return value;
        }
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return element.size == 8 ? value : 0;
    }

    std::size_t Size() const { return bytes.size(); }

private:
    // A variable-length integer: the count of leading zero bits of the first byte gives the
    // length; an id keeps its marker bit, a size drops it.
    bool Vint(std::size_t& at, std::uint64_t& value, int& length, bool keepMarker) const
    {
        if (at >= bytes.size() || bytes[at] == 0)
            return false;
        length = 1;
        while ((bytes[at] & (0x80 >> (length - 1))) == 0)
            ++length;
        if (at + length > bytes.size())
            return false;
        value = keepMarker ? bytes[at] : bytes[at] & (0xFF >> length);
        for (int i = 1; i < length; ++i)
            value = value << 8 | bytes[at + i];
        at += length;
        return true;
    }

    const std::vector<std::uint8_t>& bytes;
};

inline void ReadInfo(const Reader& reader, const Element& info, MatroskaFacts& facts)
{
    std::uint64_t timecodeScale = 1'000'000;
    double duration = 0;
    for (std::size_t at = info.data; at < info.data + info.size;) {
        Element child;
        if (!reader.HeaderAt(at, child) || child.size == kUnknownSize)
            break;
        if (child.id == kTimecodeScale)
            timecodeScale = reader.Unsigned(child);
        else if (child.id == kDuration)
            duration = reader.Float(child);
        at = child.data + child.size;
    }
    facts.durationSeconds = duration * static_cast<double>(timecodeScale) / 1e9;
}

inline void CountBlocks(const Reader& reader, const Element& cluster, MatroskaFacts& facts)
{
    const std::size_t end = cluster.size == kUnknownSize ? reader.Size() : cluster.data + cluster.size;
    for (std::size_t at = cluster.data; at < end;) {
        Element child;
        if (!reader.HeaderAt(at, child) || child.size == kUnknownSize)
            return;
        if (child.id == kSimpleBlock || child.id == kBlockGroup)
            ++facts.blocks;
        at = child.data + child.size;
    }
}

}  // namespace matroska_facts

inline MatroskaFacts ReadMatroskaFacts(const std::string& path)
{
    using namespace matroska_facts;
    MatroskaFacts facts;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return facts;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    facts.bytes = bytes.size();
    const Reader reader(bytes);
    Element header;
    Element segment;
    if (!reader.HeaderAt(0, header) || header.id != kEbml || header.size == kUnknownSize ||
        !reader.HeaderAt(header.data + header.size, segment) || segment.id != kSegment)
        return facts;
    facts.readable = true;
    facts.segmentSizeKnown = segment.size != kUnknownSize;
    const std::size_t end = facts.segmentSizeKnown ? std::min<std::size_t>(segment.data + segment.size, bytes.size())
                                                   : bytes.size();
    for (std::size_t at = segment.data; at < end;) {
        Element child;
        if (!reader.HeaderAt(at, child))
            break;
        if (child.id == kInfo && child.size != kUnknownSize)
            ReadInfo(reader, child, facts);
        else if (child.id == kCues)
            facts.hasCues = true;
        else if (child.id == kCluster)
            CountBlocks(reader, child, facts);
        if (child.size == kUnknownSize)
            break;  // an element left open: nothing after it can be found
        at = child.data + child.size;
    }
    return facts;
}
