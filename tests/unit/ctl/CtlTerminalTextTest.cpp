/*
 * Checks, from one table, how EscapeForTerminal makes text harmless to print: control bytes and
 * malformed UTF-8 become \x and two lower-case hex digits, while valid text passes unchanged.
 */
#include "CtlTerminalText.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EscapeCase; failures then show the case's name.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class TerminalEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalEscape, ShowsControlsEscapedAndTextAsItStands)
{
    EXPECT_EQ(EscapeForTerminal(GetParam().text), GetParam().shown);
}

// A backslash is doubled, so a typed \x1b differs from an escaped control byte. The euro sign E2
// 82 AC stays, but E2 82 alone is escaped byte by byte.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalEscape,
    testing::Values(
        EscapeCase{"PlainText", "VEXO IR Camera 640", "VEXO IR Camera 640"},
        EscapeCase{"ClearScreenAndColour", "\x1b[2J\x1b[31mRED", "\\x1b[2J\\x1b[31mRED"},
        EscapeCase{"WindowTitleAndBell", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        EscapeCase{"LineEndsTabsAndDelete", "a\r\nb\tc\x7f", "a\\x0d\\x0ab\\x09c\\x7f"},
        EscapeCase{"Backslash", "C:\\x1b", "C:\\\\x1b"},
        EscapeCase{"Utf8Letters", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x94\xA5", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x94\xA5"},
        EscapeCase{"C1ControlAsUtf8", "\xC2\x9B" "31m", "\\xc2\\x9b31m"},
        EscapeCase{"RawEightBitControl", "\x9B" "31m", "\\x9b31m"},
        EscapeCase{"CutSequence", "a\xE2\x82", "a\\xe2\\x82"},
        EscapeCase{"OverlongEncoding", "\xC0\xAF", "\\xc0\\xaf"},
        EscapeCase{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        EscapeCase{"NulAndDelete", std::string("nul\0x\x7f", 6), "nul\\x00x\\x7f"},
        EscapeCase{"NameWithItsAddress", "CAM1 (10.0.0.7)", "CAM1 (10.0.0.7)"},
        EscapeCase{"Nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
