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

bool IsQueryFor(const std::uint8_t* query, std::size_t length, const std::string& encodedName)
{
    if (length < kNodeStatusQuerySize || (query[2] & 0x80) != 0 || query[4] != 0 || query[5] != 1 || query[12] != 32)
        return false;
    if (!std::equal(encodedName.begin(), encodedName.end(), query + 13))
        return false;
    return query[45] == 0 && query[46] == 0x00 && query[47] == 0x21;
}

}  // namespace

std::vector<std::uint8_t> BuildNodeStatusAnswer(const std::uint8_t* query, std::size_t length,
                                                const std::string& netbiosName)
{
    if (!IsQueryFor(query, length, EncodeNetBiosName(kScanProbeName)))
        return {};
    std::vector<std::uint8_t> answer(query, query + 2);  // transaction id
    Put16(answer, kNodeStatusAnswerFlags);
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
