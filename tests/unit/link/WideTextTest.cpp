/*
 * Pins how WideTextForCamera turns UTF-8 into UTF-16: the result holds at most 260 code units,
 * stops before a character that would not fit whole, and carries U+FFFD for a byte that is not
 * UTF-8.
 */
#include "WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideTextForCamera, ConvertsUtf8)
{
    // The literal is split before the e, which would otherwise be read as one more hex digit of
    // \x9F.
    EXPECT_EQ(WideTextForCamera("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), u"Gr\u00fc\u00dfe \u20ac");
}

TEST(WideTextForCamera, KeepsTwoHundredSixtyUnitsAndCutsLonger)
{
    const std::string exact(260, 'a');
    EXPECT_EQ(WideTextForCamera(exact).size(), 260u);
    EXPECT_EQ(WideTextForCamera(exact + "bcd"), std::u16string(260, u'a'));
}

TEST(WideTextForCamera, NeverCutsASurrogatePair)
{
    // 259 units, then U+1F600 (two units) which would straddle the limit.
    const std::string text = std::string(259, 'a') + "\xF0\x9F\x98\x80" + "z";
    const auto wide = WideTextForCamera(text);
    EXPECT_EQ(wide, std::u16string(259, u'a'));

    const std::string fits = std::string(258, 'a') + "\xF0\x9F\x98\x80" + "z";
    EXPECT_EQ(WideTextForCamera(fits), std::u16string(258, u'a') + u"\U0001F600");
}

TEST(WideTextForCamera, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(WideTextForCamera("a\xFF" "b"), u"a\ufffd" u"b");
}

}  // namespace
