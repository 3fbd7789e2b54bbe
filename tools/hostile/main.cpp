// vexo-hostilecam: a camera that misbehaves on purpose. Serves one case of its table on the
// resource port and the telnet port of one address until SIGTERM or SIGINT.
#include "ConnectionServer.h"
#include "HostileCases.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Options {
    std::string address = "127.0.0.1";
    std::uint16_t port = 22136;
    std::uint16_t telnetPort = 23;
    std::uint16_t netbiosPort = 137;
    int services = 300;
    const HostileCase* chosen = nullptr;
};

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: vexo-hostilecam --case NAME [--address IP] [--port PORT] [--telnet-port PORT]\n"
                 "                       [--netbios-port PORT] [--services N]\n"
                 "       vexo-hostilecam --list\n\n"
                 "A camera that misbehaves on purpose, for tests. Serves the resource service (default\n"
                 "port 22136) and the telnet channel (default port 23, 0 any) of one address the way the\n"
                 "case says, prints one line starting with \"ready\" once it listens, and runs until\n"
                 "SIGTERM or SIGINT. The discovery floods answer NetBIOS queries on the address (default\n"
                 "port 137, 0 any) or announce N DNS-SD services (default 300) through the local\n"
                 "avahi-daemon. Use only on loopback or inside a network namespace.\n");
}

bool PortOf(const char* text, std::uint16_t& port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool CountOf(const char* text, int& count)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 1 || value > 10000)
        return false;
    count = static_cast<int>(value);
    return true;
}

// 0 to go on, else the exit status (after printing what is wrong or what was asked for).
int Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (argument == "--list") {
            for (const auto& c : HostileCases())
                std::printf("%-20s %s\n", c.name, c.what);
            return -1;
        }
        if (argument == "--help" || argument == "-h") {
            PrintUsage(stdout);
            return -1;
        }
        if (!value) {
            PrintUsage(stderr);
            return 2;
        }
        ++i;
        if (argument == "--case" && (options.chosen = FindHostileCase(value)) != nullptr)
            continue;
        if (argument == "--address") {
            options.address = value;
            continue;
        }
        if ((argument == "--port" && PortOf(value, options.port))
            || (argument == "--telnet-port" && PortOf(value, options.telnetPort))
            || (argument == "--netbios-port" && PortOf(value, options.netbiosPort)))
            continue;
        if (argument == "--services" && CountOf(value, options.services))
            continue;
        std::fprintf(stderr, "vexo-hostilecam: bad option %s %s (try --help, --list)\n", argument.c_str(), value);
        return 2;
    }
    if (!options.chosen) {
        PrintUsage(stderr);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = Parse(argc, argv, options); status != 0)
        return status < 0 ? 0 : status;

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ConnectionServer resources;
    ConnectionServer telnet;
    if (!resources.Listen(options.address, options.port) || !telnet.Listen(options.address, options.telnetPort)) {
        std::fprintf(stderr, "vexo-hostilecam: cannot listen on %s: %s\n", options.address.c_str(),
                     std::strerror(errno));
        return 3;
    }
    const HostileCase& chosen = *options.chosen;
    resources.Start([&](const ConnectionServer::Connection& connection) {
        HostileConnection served(connection.descriptor, resources);
        chosen.resource(served);
    });
    telnet.Start([&](const ConnectionServer::Connection& connection) {
        HostileConnection served(connection.descriptor, telnet);
        chosen.telnet(served);
    });
    NetBiosFlood netbios;
    std::unique_ptr<DnsSdFlood> dnssd;
    std::string floodText;
    if (chosen.flood == HostileFlood::NetBios) {
        if (!netbios.Listen(options.address, options.netbiosPort)) {
            std::fprintf(stderr, "vexo-hostilecam: cannot listen on %s:%u/udp: %s\n", options.address.c_str(),
                         options.netbiosPort, std::strerror(errno));
            return 3;
        }
        netbios.Start();
        floodText = " netbios=" + options.address + ":" + std::to_string(netbios.Port());
    } else if (chosen.flood == HostileFlood::DnsSd) {
        dnssd = std::make_unique<DnsSdFlood>(options.services, true);
        if (!dnssd->Start(resources.Port())) {
            std::fprintf(stderr, "vexo-hostilecam: the avahi-daemon cannot be reached\n");
            return 4;
        }
        floodText = " dnssd=" + std::to_string(options.services);
    }
    std::printf("ready case=%s resource=%s:%u telnet=%s:%u%s\n", chosen.name, options.address.c_str(),
                resources.Port(), options.address.c_str(), telnet.Port(), floodText.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    resources.Stop();
    telnet.Stop();
    return 0;
}
