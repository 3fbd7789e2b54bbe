#include "CommandLine.h"

#include <QCommandLineParser>

std::optional<std::uint32_t> ParseIPv4(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        if (!ok || part.isEmpty() || part.size() > 3 || octet > 255)
            return std::nullopt;
        address = (address << 8) | octet;
    }
    return address;
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VEXO IR Camera Player: live video and remote control of "
                                                    "VEXO thermal cameras."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption camera(
        QStringLiteral("camera"),
        QStringLiteral("Add the network camera at ADDRESS (dotted IPv4) to the Devices menu, as File > Add "
                       "Device does; may be given several times. The first one is selected at start."),
        QStringLiteral("ADDRESS"));
    parser.addOption(camera);
    parser.process(arguments);

    CommandLine line;
    for (const QString& value : parser.values(camera)) {
        const std::optional<std::uint32_t> address = ParseIPv4(value);
        if (!address) {
            line.error = QStringLiteral("--camera needs a dotted IPv4 address, not \"%1\"").arg(value);
            return line;
        }
        line.cameras.push_back(*address);
    }
    return line;
}
