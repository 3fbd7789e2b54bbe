#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// What the process holds, for tests and benchmarks that look for leaks.

// Open file descriptors.
inline int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// X shared-memory segments attached (frame buffers of the video surface's pool).
inline int SharedMemoryMappings()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("/SYSV") != std::string::npos;
    return count;
}
