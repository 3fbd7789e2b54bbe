/*
 * Checks how a measurement box is read from the camera and placed over the picture.
 * ReadMeasurementBox asks a reader function for one integer per path and keeps a default for what
 * is not answered; OverlayRectangle then turns pixel edges into fractions of the video size. The
 * tests replace the camera with a map of answers and can record which paths were asked.
 */
#include "MeasurementBox.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace {

const std::string kBox = ".image.sysimg.measureFuncs.mbox.1.";

IntResourceReader Answers(std::map<std::string, std::int32_t> answers, std::vector<std::string>* asked = nullptr)
{
    // The answers are captured by value, so the reader can outlive the argument. The list of asked
    // paths is held by pointer and must live as long as the reader is used.
    return [answers, asked](const std::string& path) -> std::optional<std::int32_t> {
        if (asked)
            asked->push_back(path);
        const auto found = answers.find(path);
        if (found == answers.end())
            return std::nullopt;
        return found->second;
    };
}

TEST(ReadMeasurementBox, BuildsTheBoxFromWhatTheCameraAnswers)
{
    struct Case {
        const char* label;
        std::map<std::string, std::int32_t> answers;
        std::optional<MeasurementBox> expected;
    };
    // Right and bottom are the read edge plus the extent: 10 + 100 is 110 and 20 + 50 is 70.
    // Without an extent the default edge stays, so x = 0 still ends at 160. Sums beyond the 32-bit
    // range stop at its limits.
    const Case cases[] = {
        {"all answered", {{kBox + "active", 1}, {kBox + "x", 10}, {kBox + "y", 20}, {kBox + "width", 100}, {kBox + "height", 50}},
         MeasurementBox{10, 20, 110, 70}},
        {"inactive whatever else", {{kBox + "active", 0}, {kBox + "x", 10}, {kBox + "y", 20}}, std::nullopt},
        {"nothing answered: default box", {}, MeasurementBox{106, 80, 160, 120}},
        {"active unanswered counts as active", {{kBox + "x", 0}, {kBox + "y", 0}}, MeasurementBox{0, 0, 160, 120}},
        {"size measured from the read edge", {{kBox + "active", 7}, {kBox + "width", 4}}, MeasurementBox{106, 80, 110, 120}},
        {"hostile extents do not overflow", {{kBox + "x", INT32_MAX}, {kBox + "width", INT32_MAX}, {kBox + "y", INT32_MIN}, {kBox + "height", -5}},
         MeasurementBox{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadMeasurementBox(Answers(c.answers)), c.expected) << c.label;
}

TEST(ReadMeasurementBox, StopsAfterAnInactiveAnswer)
{
    std::vector<std::string> asked;
    ReadMeasurementBox(Answers({{kBox + "active", 0}}, &asked));
    // An inactive box costs a single request; the other four paths must not be asked.
    EXPECT_EQ(asked, std::vector<std::string>{kBox + "active"});
    asked.clear();
    ReadMeasurementBox(Answers({}, &asked));
    EXPECT_EQ(asked, (std::vector<std::string>{kBox + "active", kBox + "x", kBox + "y", kBox + "width", kBox + "height"}));
}

TEST(OverlayRectangle, MapsTheBoxThroughTheVideoSize)
{
    // The default box is 106, 80, 160, 120, so left is 106 / 320 = 0.33125 and top is 80 / 240.
    const auto rect = OverlayRectangle(MeasurementBox{}, 320, 240);
    ASSERT_TRUE(rect);
    EXPECT_FLOAT_EQ(rect->left, 0.33125f);
    EXPECT_NEAR(rect->top, 0.3333f, 0.0001);
    EXPECT_FLOAT_EQ(rect->right, 0.5f);
    EXPECT_FLOAT_EQ(rect->bottom, 0.5f);
    // A video width of zero cannot be divided by, so there is no rectangle.
    EXPECT_FALSE(OverlayRectangle(MeasurementBox{}, 0, 240));
}

}  // namespace
