#pragma once

#include <string>
#include <vector>

// Runs a program (looked up in PATH) with the given arguments, its output discarded, and waits
// for it to end without a time limit. The exit status, or -1 when it could not be started or
// did not end normally.
int RunAndWait(const std::vector<std::string>& arguments);

// Empties the neighbour (ARP) cache of this network namespace, as "ip neigh flush all" does, and
// waits for it. Failure (no permission, no ip command) is ignored.
void FlushNeighbourCache();
