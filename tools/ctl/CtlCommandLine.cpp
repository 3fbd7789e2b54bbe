/*
 * Words and checks for vexo-ctl's command line, all worked out from the arguments; only the
 * recording check looks at the disk.
 */
#include "CtlCommandLine.h"

#include "DeviceResourceAccess.h"
#include "LinkResult.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

bool AsksForHelp(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

std::string CommandHelpText(const CtlCommand& command)
{
    return std::string("usage: vexo-ctl ") + command.name + " " + command.usage + "\n\n" + command.help + "\n";
}

// A code without a branch here stays a bare number. afterLogin matters only for the login code,
// path only for the button code.
std::string CameraRefusalText(int code, std::string_view path, bool afterLogin)
{
    std::string text = "camera refused with code " + std::to_string(code);
    if (code == kCameraLoginRequired)
        text += afterLogin ? " (login required, and the camera refused the login with the link's password)"
                           : " (login required)";
    else if (code == kCameraButtonRefused && IsButtonPath(path))
        text += " (no buttons through .gui.button: this camera takes its buttons over telnet)";
    return text;
}

bool HasExtension(std::string_view path, std::string_view extension)
{
    // Comparing backwards from the last letter needs the size test first, or a short path would be
    // read past its beginning.
    return path.size() >= extension.size() &&
           std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char wanted, char given) {
               return std::tolower(static_cast<unsigned char>(given)) == std::tolower(static_cast<unsigned char>(wanted));
           });
}

std::string RecordFileProblem(const std::string& path, bool overwrite)
{
    if (!HasExtension(path, ".mkv"))
        return path + ": a recording is Matroska: the file name must end in .mkv";
    std::error_code error;
    // symlink_status does not follow links, so even a link to a missing target counts as an
    // existing file. The error_code form reports a failure instead of throwing.
    if (!overwrite && std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return path + ": the file exists (--force replaces it)";
    return {};
}
