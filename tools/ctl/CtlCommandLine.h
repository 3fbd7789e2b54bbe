#pragma once

#include "CtlCommand.h"

#include <string>
#include <string_view>
#include <vector>

// The parts of vexo-ctl's command line and messages that need no camera: a subcommand's own
// help, the words for a camera's refusal, the checks of a recording's file name. Plain functions.

// True when a subcommand's arguments ask for its help: "--help" or "-h" among them.
bool AsksForHelp(const std::vector<std::string>& arguments);

// A subcommand's help, as its --help prints it: "usage: vexo-ctl NAME USAGE", a blank line, what
// it does.
std::string CommandHelpText(const CtlCommand& command);

// "camera refused with code N", and what the code means where the camera link gives it one:
// 170 (login required; after the link's own login when `afterLogin`), and 160 to a write of
// ".gui.button" (the camera takes its buttons over telnet).
std::string CameraRefusalText(int code, std::string_view path, bool afterLogin);

// True when the file name ends in `extension` (".mkv"), letters in any case.
bool HasExtension(std::string_view path, std::string_view extension);

// Why a recording may not be written to `path`, empty when it may: the name must end in ".mkv"
// (the file is Matroska), and an existing file is kept unless `overwrite`.
std::string RecordFileProblem(const std::string& path, bool overwrite);
