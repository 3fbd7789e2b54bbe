/*
 * Holds the table of subcommands and prints usage texts from it. Each entry ties the words a user
 * types to the function that runs them, so the table is the one place that joins the separately
 * written subcommands. PrintCommandUsage searches the same table, which keeps a subcommand's usage
 * line the same after --help and after a refused command line. VEXO_CTL_VIDEO decides at build
 * time whether the entries that work with video exist at all.
 */
#include "CtlCommand.h"

// These functions are declared here by hand, so the parameter list must match both CtlCommand::run
// and the definition. A definition with other parameters would be a different overload, and the
// program would then fail to link.
int RunGet(const std::vector<std::string>& arguments);
int RunSet(const std::vector<std::string>& arguments);
int RunPress(const std::vector<std::string>& arguments);
// Takes no camera address, unlike the three above: it returns 0 after a search, even an empty one,
// and kCtlUsageError for a bad command line.
int RunDiscover(const std::vector<std::string>& arguments);
#ifdef VEXO_CTL_VIDEO
// Declared under the same condition as their table entries. The table takes the address of each
// function, so an entry left outside the condition would need the definition in a build without
// video too.
int RunSnapshot(const std::vector<std::string>& arguments);
int RunRecord(const std::vector<std::string>& arguments);
int RunMeasure(const std::vector<std::string>& arguments);
// Works on a recorded file, not on a camera, so it returns 0, kCtlUsageError or kCtlLocalFailure
// but not kCtlCameraError.
int RunExport(const std::vector<std::string>& arguments);
#endif

// Hands out a reference to one shared table, which lives until the program ends, so callers may
// keep pointers to its entries.
const std::vector<CtlCommand>& CtlCommands()
{
    // Built once, on the first call; the language makes that first call safe from several threads.
    // Each entry gives name, usage, help and run in the order of CtlCommand's fields. Neighbouring
    // string literals are joined without a separator, so each inner help line carries its own \n,
    // while the last one has none because CommandHelpText and PrintCommandUsage end the text
    // themselves. A new subcommand needs a declaration above and an entry here.
    static const std::vector<CtlCommand> commands{
        {"get", "ADDRESS|DEVICE PATH [--header]",
         "Reads one camera resource and prints its value: texts as they stand, numbers in decimal.\n"
         "--header: the camera uses the 8-byte frame header (newer cameras).\n"
         "DEVICE: the video device node of a VEXO USB camera on this machine (/dev/video0,\n"
         "/dev/v4l/by-id/...), reached through its USB video extension unit as the player does;\n"
         "needs read and write access to the node (usually: membership of the video group).\n"
         "One program at a time talks to a node's extension unit: vexo-ctl waits up to 8 s\n"
         "for the player's exchange to end. A camera that stays silent is given up after 6.35 s.\n"
         "DEVICE may also be the device file of an IEEE-1394 camera (/dev/fw1): the request goes\n"
         "as a raw AV/C command through FCP; the camera has 1 s for its first response and 5 s\n"
         "more for the final one after an INTERIM response. Same lock, same access rights.",
         RunGet},
        {"set", "ADDRESS|DEVICE PATH TYPE VALUE [--header]",
         "Writes one camera resource. TYPE is byte (-128..255), int, real, text or wide\n"
         "(wide: the text as UTF-16, at most 260 code units). DEVICE as for get.",
         RunSet},
        {"press", "ADDRESS KEY [--header] [--description TEXT]",
         "Presses one camera key the way the player would for that camera: the key goes down and\n"
         "comes up again. KEY is up, down, left, right, enter, esc, tab, f1..f12, s, a, f, n or y.\n"
         "--header: a newer camera (8-byte frame header, newer resource names).\n"
         "--description: the camera's product text, which decides its family (for example\n"
         "\"VEXO T777\"); without it the camera is a plain one of its generation.\n"
         "Exits with 1 when the camera refused a write, with 2 (sending nothing) when the camera's\n"
         "key table has no button for KEY (f3 on a plain newer camera, f9 on an older one).",
         RunPress},
        {"discover", "[--seconds N] [--json]",
         "Looks for cameras as the player does, by the NetBIOS scan of every adapter's network and\n"
         "by DNS-SD, for N seconds (default: two per adapter plus two), and prints one line per\n"
         "camera: label, address, how it was found (scan, dns-sd, dns-sd+scan), product name and\n"
         "serial (empty when the camera did not answer), separated by tabs; names from the network\n"
         "are printed with control characters escaped. --json: one JSON object per line instead.\n"
         "Exits with 0 whether or not cameras were found. Never flushes the neighbour cache.",
         RunDiscover},
#ifdef VEXO_CTL_VIDEO
        {"snapshot", "ADDRESS FILE [--format NAME] [--rtsp-port PORT]",
         "Writes one decoded frame of the camera's video: FILE ending in .bmp gets the player's\n"
         "snapshot bitmap, .png a PNG picture. --format: a format by the name the player lists\n"
         "(\"IR raw (320 x 240)\"); --rtsp-port: the camera's RTSP port (default: the link setting).",
         RunSnapshot},
        {"record", "ADDRESS FILE --seconds N [--force] [--no-picture-track] [--format NAME] [--rtsp-port PORT]",
         "Records the camera's video for N seconds (or until interrupted) as the player records a\n"
         "network camera: Matroska, the coded stream as it arrives, 16-bit video without loss.\n"
         "16-bit video also gets a coloured picture track (VP8, white hot), the one other players\n"
         "show; --no-picture-track leaves it out.\n"
         "The file is readable up to about its last second even if the program is killed.\n"
         "FILE must end in .mkv; an existing FILE is left as it is unless --force replaces it.",
         RunRecord},
        {"measure",
         "ADDRESS [--spot X,Y] [--spot-mean X,Y] [--box X,Y,W,H] [--line X1,Y1,X2,Y2]\n"
         "        [--emissivity E] [--reflected T] [--seconds N|--frames N] [--json] [--format NAME] [--rtsp-port PORT]",
         "Plays the camera's IR raw stream and prints what each region reads on every frame, as the\n"
         "player's measurement regions read it: a spot's value (--spot-mean: the mean of the 3x3\n"
         "pixels around it), a box's or a line's minimum, maximum and average and where the extremes\n"
         "lie. Each region option may be given many times (at least one region); positions are pixels\n"
         "of the stream, regions are labelled Sp1, Bx1, Li1... in the order given. Temperatures in\n"
         "degrees Celsius while the camera's temperature table is active, else signal counts.\n"
         "--emissivity (0.10 to 1.00, default 1.00) and --reflected (degrees Celsius, default 20)\n"
         "correct temperatures for a surface that is not a black body; a value the correction has no\n"
         "answer for reads \"below range\". --seconds or --frames: how long (default: until\n"
         "interrupted). --json: one JSON object per frame, with its time, for scripts.",
         RunMeasure},
        {"export",
         "FILE --to DIR --format tiff16|tiff-float|csv|png16 [--frames A-B|--time S-E]\n"
         "        [--emissivity E] [--reflected T] [--spot X,Y] [--spot-mean X,Y] [--box X,Y,W,H] [--line X1,Y1,X2,Y2]",
         "Writes frames of a recording of a camera's IR raw stream (as the player and vexo-ctl record\n"
         "it) into DIR, one file per frame named frame-NNNNNN.EXT after its number: tiff16 the 16-bit\n"
         "counts with the temperature scale, time, camera and emissivity in the TIFF's description,\n"
         "date, make and model; tiff-float 32-bit degrees Celsius after the emissivity correction;\n"
         "csv one temperature matrix (degrees Celsius); png16 the player's 16-bit snapshot. --frames:\n"
         "frame numbers from 0, both included; --time: seconds from the first frame (default: all).\n"
         "--emissivity and --reflected replace the parameters recorded. With regions (as for\n"
         "measure), DIR gets one regions.csv instead: each region's minimum, maximum and average on\n"
         "every frame. A recording cut short is read up to its last whole frame; a recording made\n"
         "without its temperature scale gives signal counts. No partial file is ever left.",
         RunExport},
#endif
    };
    return commands;
}

// Handing the status back lets a caller print and leave in one statement: RunExport returns
// PrintCommandUsage("export", stderr, kCtlUsageError), which prints the usage line and yields 2.
// The stream itself decides how much is printed, so a FILE* other than stdout gets the short form.
int PrintCommandUsage(std::string_view name, FILE* to, int status)
{
    // The name is compared as text, not by pointer, since string_view compares characters. The
    // loop runs on after a match, which is harmless while the names in the table differ. A name
    // that is not in the table prints no usage line and is not reported.
    for (const CtlCommand& command : CtlCommands())
        if (name == command.name)
            std::fprintf(to, "usage: vexo-ctl %s %s\n%s", command.name, command.usage, to == stdout ? command.help : "");
    // The help text ends without a line break, so it is added here. The short form needs none: its
    // usage line already ends in one.
    if (to == stdout)
        std::fputc('\n', to);
    return status;
}
