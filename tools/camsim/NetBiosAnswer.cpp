#include "NetBiosAnswer.h"

#include "NetBiosNodeStatus.h"

#include <algorithm>

namespace {

constexpr std::size_t kStatisticsSize = 46;

void Put16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutName(std::vector<std::uint8_t>& bytes, const std::string& name, std::uint16_t flags)
{
    std::string padded = name.substr(0, 15);
    padded.resize(15, ' ');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
    bytes.push_back(0);  // suffix: workstation
    Put16(bytes, flags);
}

// "*" padded with zero bytes: the wildcard name that node-status tools such as nbtscan ask for.
std::string EncodedWildcard()
{
    std::string name(16, '\0');
    name[0] = '*';
    std::string encoded;
    for (unsigned char byte : name) {
        encoded += static_cast<char>('A' + (byte >> 4));
        encoded += static_cast<char>('A' + (byte & 0x0F));
    }
    return encoded;
}

bool IsNodeStatusQuery(const std::uint8_t* query, std::size_t length)
{
    return length >= kNodeStatusQuerySize && (query[2] & 0x80) == 0 && query[4] == 0 && query[5] == 1
        && query[12] == 32 && query[45] == 0 && query[46] == 0x00 && query[47] == 0x21;
}

bool AsksFor(const std::uint8_t* query, const std::string& encodedName)
{
    return std::equal(encodedName.begin(), encodedName.end(), query + 13);
}

}  // namespace

std::vector<std::uint8_t> BuildNodeStatusAnswer(const std::uint8_t* query, std::size_t length,
                                                const std::string& netbiosName)
{
    if (!IsNodeStatusQuery(query, length))
        return {};
    const bool scanQuery = AsksFor(query, EncodeNetBiosName(kScanProbeName));
    if (!scanQuery && !AsksFor(query, EncodedWildcard()))
        return {};
    std::vector<std::uint8_t> answer(query, query + 2);  // transaction id
    // The scan's query is answered as a camera answers it; a wildcard query with the broadcast
    // bit of the query echoed, as NetBIOS hosts do.
    Put16(answer, scanQuery ? kNodeStatusAnswerFlags : static_cast<std::uint16_t>(0x8400 | (query[3] & 0x10)));
    for (std::uint16_t count : {0, 1, 0, 0})
        Put16(answer, count);
    answer.insert(answer.end(), query + 12, query + 46);  // the question name, 34 bytes
    Put16(answer, 0x0021);
    Put16(answer, 0x0001);
    Put16(answer, 0);
    Put16(answer, 0);  // time to live
    const std::size_t dataLengthAt = answer.size();
    Put16(answer, 0);
    answer.push_back(2);
    PutName(answer, netbiosName, 0x0400);  // unique, active
    PutName(answer, "VEXO", 0x8400);       // group, active
    answer.insert(answer.end(), kStatisticsSize, 0);
    const std::size_t dataLength = answer.size() - dataLengthAt - 2;
    answer[dataLengthAt] = static_cast<std::uint8_t>(dataLength >> 8);
    answer[dataLengthAt + 1] = static_cast<std::uint8_t>(dataLength & 0xFF);
    return answer;
}
