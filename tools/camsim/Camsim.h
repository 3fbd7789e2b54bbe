#pragma once

#include "CamsimLog.h"
#include "CamsimOptions.h"
#include "ResourceService.h"
#include "ResourceTable.h"
#include "DnsSdAnnouncement.h"
#include "NetBiosResponder.h"
#include "TelnetService.h"

#include <memory>
#include <optional>
#include <string>

// One simulated camera: its resource service and, unless switched off, its telnet channel.
// Later services of the same camera are added here.
class Camsim {
public:
    explicit Camsim(CamsimOptions options);
    ~Camsim() { Stop(); }

    // Loads the table, opens the log and starts listening. 0, or the program's exit status for
    // the failure (with `error` saying what failed).
    int Start(std::string& error);
    void Stop();

    // "ready resource=ADDRESS:PORT telnet=ADDRESS:PORT" (telnet=off without telnet).
    std::string ReadyLine() const;
    // The integer value of a byte or integer resource; none for others or a missing one.
    std::optional<std::int32_t> IntResource(const std::string& path) const;

private:
    CamsimOptions options_;
    ResourceTable table_;
    CamsimLog log_;
    std::unique_ptr<ResourceService> resources_;
    std::unique_ptr<TelnetService> telnet_;
    std::unique_ptr<NetBiosResponder> netbios_;
    std::unique_ptr<DnsSdAnnouncement> announcement_;
};
