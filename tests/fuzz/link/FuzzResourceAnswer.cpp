// Resource answers as a camera may send them: completeness check, value and accept decoding.
#include "LinkResult.h"
#include "ResourceCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> answer(data, size);
    for (const int headerLength : {0, 8}) {
        AnswerProgressOf(answer, headerLength);
        ResourceValuePtr value;
        const int result = DecodeValueAnswer(answer, headerLength, value);
        // A delivered value is always one the rest of the program knows how to hold.
        if (value && (result != 0 || (value->type != kResourceTypeByte && value->type != kResourceTypeInt
                                      && value->type != kResourceTypeReal && value->type != kResourceTypeText
                                      && value->type != kResourceTypeWideText)))
            std::abort();
        if (result != 0 && result != kLinkBadAnswer && (result < 1 || result > 255))
            std::abort();
        DecodeAcceptAnswer(answer, headerLength, kSetAccepted);
        DecodeAcceptAnswer(answer, headerLength, kLoginAccepted);
    }
    return 0;
}
