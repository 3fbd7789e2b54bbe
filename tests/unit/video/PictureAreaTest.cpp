#include "PictureArea.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureArea, LetterboxKeepsTheFramesProportions)
{
    struct Case {
        int frameWidth, frameHeight, viewWidth, viewHeight;
        PixelRect shown;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},      // the frame's own size: no bars
        {320, 240, 640, 480, {0, 0, 640, 480}},      // doubled, same proportions
        {640, 480, 1000, 480, {180, 0, 640, 480}},   // wider view: bars beside
        {640, 480, 640, 800, {0, 160, 640, 480}},    // taller view: bars above and below
        {640, 480, 641, 480, {0, 0, 640, 480}},      // one column more: a bar of 1 on the right
        {640, 480, 300, 100, {83, 0, 133, 100}},     // 133.3 rounds down
        {640, 480, 100, 300, {0, 112, 100, 75}},
        {320, 241, 320, 240, {0, 0, 319, 240}},      // 318.67 rounds up
        {1, 1000, 1000, 10, {499, 0, 1, 10}},       // extreme shapes stay at least a pixel
        {1000, 1, 10, 1000, {0, 499, 10, 1}},
        {0, 0, 640, 480, {0, 0, 640, 480}},          // size not known yet: the whole view
        {-5, 480, 640, 480, {0, 0, 640, 480}},
        {640, 480, 0, 480, {}},                      // no view, nothing to show in
        {640, 480, 640, -1, {}},
        {65535, 65535, 30000, 20000, {5000, 0, 20000, 20000}},  // no overflow
    };
    for (const Case& c : cases) {
        const PixelRect shown = LetterboxRect(c.frameWidth, c.frameHeight, c.viewWidth, c.viewHeight);
        EXPECT_EQ(shown, c.shown) << c.frameWidth << "x" << c.frameHeight << " in " << c.viewWidth << "x"
                                  << c.viewHeight << ": " << shown.x << "," << shown.y << " " << shown.width
                                  << "x" << shown.height;
    }
}

}  // namespace
