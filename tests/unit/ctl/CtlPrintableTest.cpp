#include "CtlPrintable.h"

#include <gtest/gtest.h>

namespace {

TEST(CtlPrintable, NetworkNamesCannotDriveTheTerminal)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"CAM1 (10.0.0.7)", "CAM1 (10.0.0.7)"},
        {"Kamera \xC3\xBC" "ber", "Kamera \xC3\xBC" "ber"},                // UTF-8 stays
        {"evil\x1b]0;title\x07", "evil\\x1B]0;title\\x07"},               // escape sequences
        {"tab\there\nnew", "tab\\x09here\\x0Anew"},                       // field and line breaks
        {"c1 \xC2\x9B" "31m", "c1 \\x9B31m"},                             // C1 CSI as UTF-8
        {"raw \x9B" "31m", "raw \\x9B31m"},                               // a lone byte that is no UTF-8
        {"cut \xE2\x82", "cut \\xE2\\x82"},                               // a sequence cut short
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintableText(c.in), c.out) << c.out;
}

}  // namespace
