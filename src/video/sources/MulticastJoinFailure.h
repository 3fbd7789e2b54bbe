#pragma once

#include <string>

// A receiver that cannot join its multicast group (no route for the group on the machine, no
// interface that takes multicast) fails with GStreamer's general "Could not get/set settings
// from/on resource."; the cause is only in the developer's detail. This names it for operators.
//
// Threading: plain functions.

// "could not join the multicast group 239.1.2.3" when debug, the detail of an error of a UDP
// receiver listening on group, tells of a failed join; empty otherwise (any other error, or a
// receiver of no group).
std::string MulticastJoinFailureText(const std::string& debug, const std::string& group);
