#include "PictureArea.h"

#include <algorithm>
#include <cstdint>

PixelRect LetterboxRect(int frameWidth, int frameHeight, int viewWidth, int viewHeight)
{
    if (viewWidth <= 0 || viewHeight <= 0)
        return {};
    if (frameWidth <= 0 || frameHeight <= 0)
        return {0, 0, viewWidth, viewHeight};
    const auto scaled = [](int length, int to, int from) {
        // Rounded to the nearest pixel, at least one; 64 bits, so large sizes cannot overflow.
        return std::max(1, static_cast<int>((static_cast<std::int64_t>(length) * to * 2 + from) / (from * 2)));
    };
    // The view is narrower than the picture (relative to its height): full width, bars above and
    // below; otherwise full height, bars beside.
    if (static_cast<std::int64_t>(viewWidth) * frameHeight <= static_cast<std::int64_t>(viewHeight) * frameWidth) {
        const int height = scaled(viewWidth, frameHeight, frameWidth);
        return {0, (viewHeight - height) / 2, viewWidth, height};
    }
    const int width = scaled(viewHeight, frameWidth, frameHeight);
    return {(viewWidth - width) / 2, 0, width, viewHeight};
}
