#include "Camsim.h"
#include "ResourceCodec.h"

Camsim::Camsim(CamsimOptions options) : options(std::move(options)) {}

int Camsim::Start(std::string& error)
{
    if (options.tableFile.empty()) {
        table = ResourceTable::Defaults();
    } else {
        auto loaded = ResourceTable::LoadFile(options.tableFile, error);
        if (!loaded)
            return kCamsimTableError;
        table = std::move(*loaded);
    }
    if (!options.logFile.empty() && !log.Open(options.logFile)) {
        error = "cannot write the log file " + options.logFile;
        return kCamsimUsageError;
    }
    resources = std::make_unique<ResourceService>(options, table, log);
    if (!resources->Listen()) {
        error = "cannot listen on " + options.address + ":" + std::to_string(options.port);
        return kCamsimListenError;
    }
    if (options.telnetPort) {
        telnet = std::make_unique<TelnetService>(log);
        if (!telnet->Listen(options.address, *options.telnetPort)) {
            error = "cannot listen on " + options.address + ":" + std::to_string(*options.telnetPort);
            return kCamsimListenError;
        }
        telnet->Start();
    }
    if (options.netbiosName) {
        netbios = std::make_unique<NetBiosResponder>(log, *options.netbiosName);
        if (!netbios->Listen(options.netbiosPort)) {
            error = "cannot listen on UDP port " + std::to_string(options.netbiosPort);
            return kCamsimListenError;
        }
        netbios->Start();
    }
    resources->Start();
    if (options.dnssdName) {
        announcement = std::make_unique<DnsSdAnnouncement>(log);
        if (!announcement->Start(*options.dnssdName, resources->Port())) {
            error = "cannot announce through avahi (is avahi-daemon running?)";
            return kCamsimListenError;
        }
    }
    return 0;
}

void Camsim::Stop()
{
    if (announcement)
        announcement->Stop();
    if (resources)
        resources->Stop();
    if (telnet)
        telnet->Stop();
    if (netbios)
        netbios->Stop();
}

std::string Camsim::ReadyLine() const
{
    const std::string telnetPart = telnet ? options.address + ":" + std::to_string(telnet->Port()) : "off";
    std::string line = "ready resource=" + options.address + ":" + std::to_string(resources->Port()) + " telnet=" + telnetPart;
    if (netbios)
        line += " netbios=" + *options.netbiosName + ":" + std::to_string(netbios->Port());
    if (announcement)
        line += " dnssd=" + *options.dnssdName;
    return line;
}

std::optional<std::int32_t> Camsim::IntResource(const std::string& path) const
{
    const std::optional<ResourceTable::Entry> entry = table.Get(path);
    if (!entry)
        return std::nullopt;
    const ResourceValuePtr value = DecodeResourceValue(entry->type, entry->wireValue);
    if (!value || (value->type != kResourceTypeByte && value->type != kResourceTypeInt))
        return std::nullopt;
    return static_cast<std::int32_t>(value->payload.integer);
}
