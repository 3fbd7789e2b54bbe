#pragma once

#include "LinkResult.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// One subcommand of vexo-ctl. Each lives in its own file and is listed in CtlCommands.cpp.
struct CtlCommand {
    const char* name;
    const char* usage;  // the arguments after the name
    const char* help;   // what it does, several lines allowed
    int (*run)(const std::vector<std::string>& arguments);
};

const std::vector<CtlCommand>& CtlCommands();

// Prints the usage of the subcommand `name`: on standard output with its description (asked
// for), on standard error the usage line alone (after a refused command line). Returns status.
int PrintCommandUsage(std::string_view name, FILE* to, int status);

// Exit statuses shared by the subcommands.
inline constexpr int kCtlCameraError = 1;   // the camera answered an error code
inline constexpr int kCtlUsageError = 2;    // bad command line
inline constexpr int kCtlLocalFailure = 3;  // connection, name resolution, answer format

// Prints one line "vexo-ctl: ADDRESS: [WHAT: ]..." on standard error, naming what happened to the
// request for `path` (a camera's refusal with what its code means), and returns the status that
// fits the link result.
int ReportLinkFailure(const std::string& address, int result, LinkFailure failure, std::string_view path,
                      std::string_view what = {});
