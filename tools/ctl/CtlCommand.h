#pragma once

#include "LinkResult.h"

#include <string>
#include <vector>

// One subcommand of vexo-ctl. Each lives in its own file and is listed in CtlCommands.cpp.
struct CtlCommand {
    const char* name;
    const char* usage;  // the arguments after the name
    const char* help;   // what it does, several lines allowed
    int (*run)(const std::vector<std::string>& arguments);
};

const std::vector<CtlCommand>& CtlCommands();

// Exit statuses shared by the subcommands.
inline constexpr int kCtlCameraError = 1;   // the camera answered an error code
inline constexpr int kCtlUsageError = 2;    // bad command line
inline constexpr int kCtlLocalFailure = 3;  // connection, name resolution, answer format

// Prints "vexo-ctl: ..." on standard error, naming what happened, and returns the status that
// fits the link result.
int ReportLinkFailure(const std::string& address, int result, LinkFailure failure);
