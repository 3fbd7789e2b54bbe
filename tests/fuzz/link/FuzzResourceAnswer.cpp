// Resource answers as a camera may send them: completeness check, value and accept decoding.
#include "ResourceCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> answer(data, size);
    for (const int headerLength : {0, 8}) {
        AnswerProgressOf(answer, headerLength);
        ResourceValuePtr value;
        DecodeValueAnswer(answer, headerLength, value);
        DecodeAcceptAnswer(answer, headerLength, kSetAccepted);
    }
    return 0;
}
