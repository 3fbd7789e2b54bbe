#pragma once

#include "HostileConnection.h"
#include "HostileFloods.h"

#include <string_view>
#include <vector>

// The hostile camera's table of misbehaviours. Each case says what the resource service (port
// 22136) and the telnet channel do with every connection, and which discovery flood it runs
// besides; a run of vexo-hostilecam serves one case. The expected outcome of each case lives with the tests that drive it.
//
// Threading: the table is constant; each behaviour runs on the thread serving its connection.
struct HostileCase {
    using Behaviour = void (*)(HostileConnection&);
    const char* name;
    const char* what;  // one line for --list
    Behaviour resource;
    Behaviour telnet;
    HostileFlood flood = HostileFlood::None;  // what it does to discovery besides
};

const std::vector<HostileCase>& HostileCases();
// Null when no case has that name.
const HostileCase* FindHostileCase(std::string_view name);

// The product name every well-formed get is answered with, but one of kHostileListPath.
inline constexpr std::string_view kHostileProductName = "VEXO IR";
// A get of this path is answered with a text list (type 5) of the items "a", "b" and "c".
inline constexpr std::string_view kHostileListPath = ".hostile.list";
