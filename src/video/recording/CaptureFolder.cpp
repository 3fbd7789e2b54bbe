/*
 * Checks the folder step by step and returns the first obstacle found; creating the default folder
 * is its only change to the disk.
 */
#include "CaptureFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string PrepareCaptureFolder(const std::string& folder, const std::string& desktopDefault)
{
    namespace fs = std::filesystem;
    if (folder.empty())
        return "no folder is set";
    std::error_code error;
    if (!fs::exists(folder, error)) {
        if (folder != desktopDefault)
            return "the folder " + folder + " does not exist";
        if (!fs::create_directories(folder, error))
            return "the folder " + folder + " cannot be created: " + error.message();
    }
    if (!fs::is_directory(folder, error))
        return folder + " is not a folder";
    // Making a file in a folder takes search permission (X_OK) as well as write permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + folder + " cannot be written: " + std::strerror(errno);
    return {};
}
