#include "CtlCommand.h"

int RunGet(const std::vector<std::string>& arguments);
int RunSet(const std::vector<std::string>& arguments);

const std::vector<CtlCommand>& CtlCommands()
{
    static const std::vector<CtlCommand> commands{
        {"get", "ADDRESS PATH [--header]",
         "Reads one camera resource and prints its value: texts as they stand, numbers in decimal.\n"
         "--header: the camera uses the 8-byte frame header (newer cameras).",
         RunGet},
        {"set", "ADDRESS PATH TYPE VALUE [--header]",
         "Writes one camera resource. TYPE is byte (-128..255), int, real, text or wide\n"
         "(wide: the text as UTF-16, at most 260 code units).",
         RunSet},
    };
    return commands;
}
