/*
 * Turns the argument list into a CommandLine that main acts on. main may parse twice: once under a
 * bare core application, then again after QApplication has removed its own options, and
 * NamesQtGuiOption decides whether the first pass has to hold back. Help and version are settled
 * before files, cameras and tiles are looked at, and a rejected value leaves through Misuse.
 * ParseIPv4 also serves the application's start-up, which uses it to pick the network cameras out
 * of the wall's tiles.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

std::optional<std::uint32_t> ParseIPv4(const QString& text)
{
    // Empty parts are kept by split, so "10..0.2" still has four parts and is turned away below at
    // the empty one, while "10.0.2" already fails the count.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        // The length limit stops padded octets such as "0001", which would convert to 1; "256"
        // converts without error and is stopped only by the range test.
        if (!ok || part.isEmpty() || part.size() > 3 || octet > 255)
            return std::nullopt;
        address = (address << 8) | octet;
    }
    return address;
}

namespace {

CommandLine Misuse(const QString& error)
{
    // Starts from a fresh result, so cameras or tiles gathered before the error do not reach the
    // caller.
    CommandLine line;
    line.action = CommandLine::Action::Misuse;
    line.error = error + QStringLiteral("\nTry --help for the options.");
    return line;
}

}  // namespace

bool NamesQtGuiOption(const QStringList& arguments)
{
    static const QStringList kQtGuiOptions{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),        QStringLiteral("session"),
        QStringLiteral("display"),  QStringLiteral("geometry"),           QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("widgetcount"),      QStringLiteral("name"),
        QStringLiteral("title"),    QStringLiteral("visual"),             QStringLiteral("nograb"),
        QStringLiteral("dograb"),   QStringLiteral("sync")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // Whatever follows "--" is positional, so a later "-style" would be a file name.
        if (name == QLatin1String("--"))
            return false;
        if (!name.startsWith(QLatin1Char('-')))
            continue;
        // One or two dashes count alike and a joined value is cut off: "--style=fusion" is looked
        // up as "style". A match only postpones the answer until QApplication exists.
        name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
        name = name.section(QLatin1Char('='), 0, 0);
        if (kQtGuiOptions.contains(name))
            return true;
    }
    return false;
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VEXO IR Camera Player: live video and remote control of "
                                                    "VEXO thermal cameras."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    const QCommandLineOption camera(
        QStringLiteral("camera"),
        QStringLiteral("Add the network camera at ADDRESS (dotted IPv4) to the Devices menu, as File > Add "
                       "Device does; may be given several times. The first one is selected at start."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Print the diagnostic messages of every area (vexo.link, vexo.video, vexo.discovery, "
                       "vexo.control, vexo.ui) on standard error. QT_LOGGING_RULES chooses finer."));
    const QCommandLineOption wall(
        QStringLiteral("wall"),
        QStringLiteral("Show the camera wall with the network camera at ADDRESS (dotted IPv4) or the capture device "
                       "DEVICE (/dev/videoN or its path) in a tile; may be given several times, one tile each. "
                       "Instead of playing the first camera found, and instead of the wall kept from the last run."),
        QStringLiteral("ADDRESS|DEVICE"));
    parser.addOptions({help, version, camera, verbose, wall});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A recording (Matroska) to open and replay instead of playing a camera."),
                                 QStringLiteral("[FILE]"));

    // An unknown option or a missing value fails here, before help is considered, so --help beside
    // a misspelt option is still misuse.
    if (!parser.parse(arguments))
        return Misuse(parser.errorText());
    CommandLine line;
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.output = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        const QString program = arguments.isEmpty() ? QStringLiteral("vexo-player")
                                                    : QFileInfo(arguments.first()).fileName();
        // The text carries its own line end because main prints it with fputs, which adds none.
        line.output = program + QStringLiteral(" 2.1.4\n");
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Misuse(QStringLiteral("Unexpected argument: %1").arg(files.at(1)));
    // An address alone is a camera meant without its option, not a file.
    if (!files.isEmpty() && ParseIPv4(files.first()))
        return Misuse(QStringLiteral("A camera is given as --camera %1").arg(files.first()));
    // Repeated addresses stay in this list, unlike the tiles below; the first bad one ends the
    // parse.
    for (const QString& value : parser.values(camera)) {
        const std::optional<std::uint32_t> address = ParseIPv4(value);
        if (!address)
            return Misuse(QStringLiteral("--camera needs a dotted IPv4 address, not \"%1\"").arg(value));
        line.cameras.push_back(*address);
    }
    for (const QString& value : parser.values(wall)) {
        const QString entry = value.trimmed();
        if (entry.isEmpty())
            return Misuse(QStringLiteral("--wall needs a camera address or a capture device"));
        if (!line.wall.contains(entry))
            line.wall << entry;
    }
    if (!files.isEmpty())
        line.recording = files.first();
    line.verbose = parser.isSet(verbose);
    return line;
}
