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
    resources->Start();
    return 0;
}

void Camsim::Stop()
{
    if (resources)
        resources->Stop();
    if (telnet)
        telnet->Stop();
}

std::string Camsim::ReadyLine() const
{
    const std::string telnetPart = telnet ? options.address + ":" + std::to_string(telnet->Port()) : "off";
    return "ready resource=" + options.address + ":" + std::to_string(resources->Port()) + " telnet=" + telnetPart;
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
