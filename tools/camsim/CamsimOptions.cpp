/*
 * Turns the command line into a CamsimOptions, or into a text and an exit status when the program
 * should not run. The arguments are first rewritten so that Qt's parser can take the optional name
 * of --netbios, then parsed, then checked value by value; the first bad value ends the work
 * through Failure. Help and version also come back without options, but with status 0, so a caller
 * must look at whether options is set and not at the status alone.
 */
#include "CamsimOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

#include <map>

namespace {

// Keys are matched exactly, case included: "slow" is found, "Slow" is refused. A new mode needs an
// entry here and a mention in the help text of --misbehave.
const std::map<QString, Misbehaviour> kMisbehaviours{
    {"none", Misbehaviour::None},       {"silent", Misbehaviour::Silent}, {"close", Misbehaviour::Close},
    {"garbage", Misbehaviour::Garbage}, {"split", Misbehaviour::Split},   {"slow", Misbehaviour::Slow},
};

// The ports and exit statuses are repeated here as plain text, so a change to an option's default
// or to a kCamsim...Error constant has to be made here too.
const char* kDescription =
    "Camera simulator: the resource service (TCP, default port 22136) and the telnet command\n"
    "channel (default port 23) of a network camera, and with --video its RTSP video service\n"
    "(default port 554), with --netbios its NetBIOS name-service answer to the scan's node-status\n"
    "query (UDP port 137, all addresses), with --dnssd its DNS-SD announcement through avahi.\n"
    "Prints one line starting with \"ready\" on standard output once it listens, and runs until\n"
    "SIGTERM or SIGINT.\n"
    "\n"
    "Resource table file: one resource per line, \"PATH TYPE VALUE\", TYPE one of byte, int,\n"
    "real, text, wide, list (items separated by '|'); '#' starts a comment line.\n"
    "Exit status: 0 after a signal, 2 bad options, 3 cannot listen, 4 bad table file.";

std::optional<std::uint16_t> PortOf(const QString& text)
{
    // toUInt clears ok for an empty text, a sign of minus or trailing letters. "65536" still
    // converts, so the range test is what refuses it; without that test the cast would turn it
    // into port 0, which means any free port.
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The parser names the program only when a Qt application object exists, which the simulator
// does without: the usage line gets the name it was started by.
std::string HelpText(const QCommandLineParser& parser, const char* startedAs)
{
    const QString program = startedAs ? QFileInfo(QString::fromLocal8Bit(startedAs)).fileName() : QString();
    QString text = parser.helpText();
    // Qt's help text carries this placeholder when there is no application object; a missing or
    // empty argv[0] falls back to the fixed name.
    text.replace("<executable_name>", program.isEmpty() ? QStringLiteral("vexo-camsim") : program);
    return text.toStdString();
}

CamsimOptionsResult Failure(const QString& message)
{
    // The missing options tell the caller to print the message and exit; the newline is added
    // here, so messages are passed without one.
    return {std::nullopt, message.toStdString() + "\n", kCamsimUsageError};
}

}  // namespace

CamsimOptionsResult ParseCamsimOptions(int argc, char** argv)
{
    // Starts at argv[0] because the parser takes the first entry of the list as the program's name
    // and skips it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // "--netbios [NAME]": the name is optional, which the parser has no form for.
        if (argument == "--netbios" && i + 1 < argc && !QString::fromLocal8Bit(argv[i + 1]).startsWith('-')) {
            // "--netbios CAM1" becomes "--netbios" and "--netbios-name=CAM1", and ++i steps over
            // the name so that it is not seen as a positional argument. "--netbios --video" is
            // left as it stands and gets the default name. A name that begins with a dash can only
            // be given through --netbios-name.
            arguments << "--netbios" << "--netbios-name=" + QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        arguments << argument;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption address("address", "Address to listen on (default 127.0.0.1).", "ip", "127.0.0.1");
    // Defaults are texts, so they run through the same conversion and checks as typed values.
    const QCommandLineOption port("port", "Resource service port (default 22136, 0 any).", "port", "22136");
    const QCommandLineOption header("header", "Use the 8-byte frame header (newer cameras).");
    const QCommandLineOption login("require-login", "Answer 170 until a login with the right password.");
    const QCommandLineOption password("password", "The camera's login password (default 7qumz).", "text", "7qumz");
    const QCommandLineOption refuse("refuse-button", "Answer 160 to sets of .gui.button.");
    const QCommandLineOption table("table", "Resource table file (default: built-in table).", "file");
    const QCommandLineOption log("log", "Append every decoded request as a JSON line to this file.", "file");
    const QCommandLineOption telnetPort("telnet-port", "Telnet port (default 23, 0 any).", "port", "23");
    const QCommandLineOption noTelnet("no-telnet", "Run no telnet service.");
    const QCommandLineOption video("video", "Serve the camera's video over RTSP (port 554 unless --rtsp-port).");
    const QCommandLineOption rtspPort("rtsp-port", "RTSP port of the video service (0 any); implies --video.",
                                      "port", "554");
    const QCommandLineOption hungRtsp("hung-rtsp", "The RTSP port accepts connections and never answers (a camera "
                                      "whose stream service hangs); implies --video.");
    const QCommandLineOption plainSdp("plain-sdp",
                                      "Describe the video as an ordinary RTSP camera does: no sizes or rates.");
    const QCommandLineOption stillScene("still-scene",
                                        "Keep the scene's warm blob in one place, so that it can be measured; its "
                                        "place and temperature are printed before the ready line.");
    const QCommandLineOption sceneVariant("scene-variant",
                                          "Show variant N of the scene (0, the default: the camera's own; other "
                                          "numbers: other places, so that several simulators show different pictures).",
                                          "N", "0");
    const QCommandLineOption serial("serial", "The serial number the camera reports (.version.product.serial), so "
                                    "that several simulators are several cameras.", "text");
    const QCommandLineOption misbehave("misbehave", "none, silent, close, garbage, split or slow.", "mode", "none");
    const QCommandLineOption slowMs("slow-ms", "Delay of --misbehave slow in milliseconds (default 1000).", "ms", "1000");
    const QCommandLineOption netbios("netbios", "Answer the scan's NetBIOS node-status query (name: the next "
                                     "argument unless it is an option, default INFRARED).");
    const QCommandLineOption netbiosName("netbios-name", "The NetBIOS name of --netbios.", "name", "INFRARED");
    const QCommandLineOption netbiosPort("netbios-port", "UDP port of --netbios (default 137).", "port", "137");
    const QCommandLineOption dnssd("dnssd", "Announce _vexo-rovov._tcp under this service name through avahi.",
                                   "name");
    parser.addOptions({help, address, port, header, login, password, refuse, table, log, telnetPort, noTelnet,
                       video, rtspPort, hungRtsp, plainSdp, stillScene, sceneVariant, serial, misbehave, slowMs, netbios, netbiosName, netbiosPort, dnssd});

    const QCommandLineOption version("version", "Shows the version and exits.");
    const QCommandLineOption verbose("verbose", "Tells on standard error what is served (one line per connection, "
                                     "request, telnet line, NetBIOS answer, DNS-SD event and video stream start; "
                                     "category vexo.camsim) and prints the debug messages of every vexo.* category.");
    parser.addOptions({version, verbose});

    // parse() only reports errors, whereas process() would print and exit by itself and needs an
    // application object.
    if (!parser.parse(arguments))
        return Failure(parser.errorText());
    // Answered before any value is checked, so "--help --port abc" still shows the help; an
    // unknown option has already failed above.
    if (parser.isSet(help))
        return {std::nullopt, HelpText(parser, argc > 0 ? argv[0] : nullptr), 0};
    if (parser.isSet(version))
        return {std::nullopt, "vexo-camsim 2.1.4\n", 0};
    if (!parser.positionalArguments().isEmpty())
        return Failure("unexpected argument: " + parser.positionalArguments().first());

    // Most fields below are overwritten even when their option is absent, with the parser's
    // default. Changing such a default in CamsimOptions alone therefore does not change what the
    // command line yields. When an option is repeated, value() returns the last one.
    CamsimOptions options;
    options.address = parser.value(address).toStdString();
    const auto resourcePort = PortOf(parser.value(port));
    const auto telnet = PortOf(parser.value(telnetPort));
    // The telnet port is checked even with --no-telnet, so a malformed one is refused either way.
    if (!resourcePort || !telnet)
        return Failure("a port must be a number from 0 to 65535");
    options.port = *resourcePort;
    // No value means no telnet service, while 0 is a value and means any free port.
    options.telnetPort = parser.isSet(noTelnet) ? std::nullopt : telnet;
    options.hungRtsp = parser.isSet(hungRtsp);
    // Each of the three options switches the video port on. Without --rtsp-port the parser
    // supplies 554; if none of the three is given, rtspPort stays empty, which means no video
    // service.
    if (parser.isSet(video) || parser.isSet(rtspPort) || options.hungRtsp) {
        options.rtspPort = PortOf(parser.value(rtspPort));
        if (!options.rtspPort)
            return Failure("a port must be a number from 0 to 65535");
    }
    options.plainSdp = parser.isSet(plainSdp);
    options.stillScene = parser.isSet(stillScene);
    // toInt sets the flag to false for texts such as "x" or "1.5"; a negative number converts and
    // is caught by the second test.
    bool variantOk = false;
    options.sceneVariant = parser.value(sceneVariant).toInt(&variantOk);
    if (!variantOk || options.sceneVariant < 0)
        return Failure("--scene-variant needs a number from 0 up");
    if (parser.isSet(serial)) {
        // An empty text is refused, so a serial that is set later replaces the table's with at
        // least one character.
        if (parser.value(serial).isEmpty())
            return Failure("--serial needs a text");
        options.serial = parser.value(serial).toStdString();
    }
    options.verbose = parser.isSet(verbose);
    options.frameHeader = parser.isSet(header);
    options.requireLogin = parser.isSet(login);
    options.password = parser.value(password).toStdString();
    options.refuseButton = parser.isSet(refuse);
    options.tableFile = parser.value(table).toStdString();
    options.logFile = parser.value(log).toStdString();
    if (parser.isSet(netbios) || parser.isSet(netbiosName)) {
        const QString name = parser.value(netbiosName);
        // Counted in UTF-8 bytes, because the answer's name field holds 15 bytes before the suffix
        // and cuts off the rest: eight letters of two bytes each make 16 and are refused.
        if (name.isEmpty() || name.toUtf8().size() > 15)
            return Failure("a NetBIOS name has 1 to 15 characters");
        options.netbiosName = name.toStdString();
        // Read only when NetBIOS is on; --netbios-port by itself switches nothing on.
        const auto udpPort = PortOf(parser.value(netbiosPort));
        if (!udpPort)
            return Failure("a port must be a number from 0 to 65535");
        options.netbiosPort = *udpPort;
    }
    if (parser.isSet(dnssd)) {
        // 63 bytes is the limit of one DNS label, and a service name is one label; here too the
        // UTF-8 bytes count, not the characters.
        if (parser.value(dnssd).isEmpty() || parser.value(dnssd).toUtf8().size() > 63)
            return Failure("a DNS-SD service name has 1 to 63 bytes");
        options.dnssdName = parser.value(dnssd).toStdString();
    }
    // Without the option the value is "none", which the map holds, so only a mistyped mode reaches
    // the failure.
    const auto mode = kMisbehaviours.find(parser.value(misbehave));
    if (mode == kMisbehaviours.end())
        return Failure("unknown --misbehave mode: " + parser.value(misbehave));
    options.misbehaviour = mode->second;
    bool ok = false;
    // Checked in every mode, not just with "slow"; 0 is accepted.
    options.slowMilliseconds = parser.value(slowMs).toInt(&ok);
    if (!ok || options.slowMilliseconds < 0)
        return Failure("--slow-ms needs a number of milliseconds");
    return {options, {}, 0};
}
