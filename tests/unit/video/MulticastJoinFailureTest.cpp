#include "MulticastJoinFailure.h"

#include <gtest/gtest.h>

namespace {

TEST(MulticastJoinFailure, NamedOnlyForAFailedJoinOfAGroup)
{
    struct Case {
        const char* debug;
        const char* group;
        const char* text;
    };
    const Case cases[] = {
        // GStreamer 1.22's UDP source, no route for the group.
        {"../gst/udp/gstudpsrc.c(1804): gst_udpsrc_open (): /GstPipeline:graph/GstRTSPSrc:source/GstUDPSrc:udpsrc0:\n"
         "could not add membership: Error joining multicast group: No such device",
         "224.1.2.3", "could not join the multicast group 224.1.2.3"},
        {"Error joining multicast group: Operation not permitted", "239.255.0.1",
         "could not join the multicast group 239.255.0.1"},
        // Other failures of the same receiver keep GStreamer's words.
        {"bind failed: Error binding to address 0.0.0.0:5000: Address already in use", "224.1.2.3", ""},
        {"", "224.1.2.3", ""},
        // No group: a unicast receiver.
        {"could not add membership: Error joining multicast group: No such device", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulticastJoinFailureText(c.debug, c.group), c.text) << c.debug;
}

}  // namespace
