/*
 * Brings one simulated camera up and takes it down again. Start settles the resource table, opens
 * the log, then binds and starts the services one after another, returning the status of the first
 * step that fails; Stop halts whatever had been created by then. ReadyLine reads the ports back
 * from the services, so it belongs after a Start that returned 0.
 */
#include "Camsim.h"
#include "DeviceKinds.h"
#include "ResourceCodec.h"

Camsim::Camsim(CamsimOptions options) : options_(std::move(options)) {}

int Camsim::Start(std::string& error)
{
    if (options_.tableFile.empty()) {
        table_ = ResourceTable::Defaults();
    } else {
        auto loaded = ResourceTable::LoadFile(options_.tableFile, error);
        if (!loaded)
            return kCamsimTableError;
        table_ = std::move(*loaded);
    }
    // The serial given on the command line wins over the table's, so that one table serves many cameras.
    if (options_.serial)
        table_.Set(kProductSerialPath, *ResourceTable::ParseEntry("text", *options_.serial));
    // With no log file named, log_ stays closed and its Write skips the file.
    if (!options_.logFile.empty() && !log_.Open(options_.logFile)) {
        error = "cannot write the log file " + options_.logFile;
        return kCamsimUsageError;
    }
    resources_ = std::make_unique<ResourceService>(options_, table_, log_);
    if (!resources_->Listen()) {
        error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port);
        return kCamsimListenError;
    }
    if (options_.telnetPort) {
        telnet_ = std::make_unique<TelnetService>(log_);
        if (!telnet_->Listen(options_.address, *options_.telnetPort)) {
            error = "cannot listen on " + options_.address + ":" + std::to_string(*options_.telnetPort);
            return kCamsimListenError;
        }
        telnet_->Start();
    }
    if (options_.netbiosName) {
        netbios_ = std::make_unique<NetBiosResponder>(log_, *options_.netbiosName);
        if (!netbios_->Listen(options_.netbiosPort)) {
            error = "cannot listen on UDP port " + std::to_string(options_.netbiosPort);
            return kCamsimListenError;
        }
        netbios_->Start();
    }
    // Called only once the telnet and NetBIOS ports are bound, so a port already taken there ends
    // Start before this point.
    resources_->Start();
    // Announced last, with the port read from the service: with --port 0 the option itself names
    // no usable port.
    if (options_.dnssdName) {
        announcement_ = std::make_unique<DnsSdAnnouncement>(log_);
        if (!announcement_->Start(*options_.dnssdName, resources_->Port())) {
            error = "cannot announce through avahi (is avahi-daemon running?)";
            return kCamsimListenError;
        }
    }
    return 0;
}

void Camsim::Stop()
{
    // Start may have returned early, hence the checks. The pointers stay set and the destructor
    // calls Stop again, so each service must accept a second Stop.
    if (announcement_)
        announcement_->Stop();
    if (resources_)
        resources_->Stop();
    if (telnet_)
        telnet_->Stop();
    if (netbios_)
        netbios_->Stop();
}

std::string Camsim::ReadyLine() const
{
    const std::string telnetPart = telnet_ ? options_.address + ":" + std::to_string(telnet_->Port()) : "off";
    std::string line = "ready resource=" + options_.address + ":" + std::to_string(resources_->Port()) + " telnet=" + telnetPart;
    if (netbios_)
        line += " netbios=" + *options_.netbiosName + ":" + std::to_string(netbios_->Port());
    if (announcement_)
        line += " dnssd=" + *options_.dnssdName;
    return line;
}

std::optional<std::int32_t> Camsim::IntResource(const std::string& path) const
{
    const std::optional<ResourceTable::Entry> entry = table_.Get(path);
    if (!entry)
        return std::nullopt;
    // The table holds values in wire form, so the type is checked again after decoding; bytes and
    // integers both arrive in payload.integer.
    const ResourceValuePtr value = DecodeResourceValue(entry->type, entry->wireValue);
    if (!value || (value->type != kResourceTypeByte && value->type != kResourceTypeInt))
        return std::nullopt;
    return static_cast<std::int32_t>(value->payload.integer);
}
