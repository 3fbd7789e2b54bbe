/*
 * Compares the hex text WireDumpLine makes of a request with a fixed line per case: the password
 * bytes of a login show as **, while its length byte, the user name and the other requests stay
 * readable.
 */
#include "WireDump.h"

#include "ResourceCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(WireDumpLine, MasksTheLoginPasswordOnly)
{
    const struct {
        const char* name;
        ResourceBytes bytes;
        // Bytes ahead of the request itself: with 8, the login's D0 stands at index 8 instead of
        // 0.
        int headerLength;
        std::string expected;
    } cases[] = {
        {"login", EncodeLoginRequest(0, "root", "ab"), 0, "d0 04 72 6f 6f 74 02 ** **"},
        {"framed login", EncodeLoginRequest(8, "root", "ab"), 8,
         "fe 00 00 00 00 00 00 09 d0 04 72 6f 6f 74 02 ** **"},
        {"empty password", EncodeLoginRequest(0, "root", ""), 0, "d0 04 72 6f 6f 74 00"},
        // A length byte that announces fewer bytes than follow hides them all the same.
        {"short length", {0xD0, 0x01, 0x72, 0x01, 0x61, 0x62}, 0, "d0 01 72 01 ** **"},
        {"truncated login", {0xD0, 0x04, 0x72}, 0, "d0 04 72"},
        {"get", EncodeGetRequest(0, ".a"), 0, "01 2e 61 00"},
        {"nothing", {}, 0, ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(WireDumpLine(test.bytes, test.headerLength), test.expected) << test.name;
}

}  // namespace
