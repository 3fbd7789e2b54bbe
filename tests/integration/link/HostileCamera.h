#pragma once

#include "TestProcess.h"

#include <cstdint>
#include <memory>
#include <string>

// vexo-hostilecam serving one case of its table on an address 127.0.0.x of its own (resource
// port 22136; telnet on port 23, or any free port when `telnetAnyPort` is set; NetBIOS floods on
// any free UDP port). Ended by pid and
// its folder removed when the object goes.
//
// Threading: owned and used by one test thread.
class HostileCamera {
public:
    explicit HostileCamera(const std::string& caseName, bool telnetAnyPort = false);

    bool Ready() const { return ready; }
    const std::string& Address() const { return address; }
    std::uint16_t TelnetPort() const { return telnetPort; }
    // The UDP port of a NetBIOS flood case, 0 for the other cases.
    std::uint16_t NetBiosPort() const { return netbiosPort; }
    std::string Errors() const { return ReadFile(folder.File("err")); }

private:
    bool StartOn(const std::string& candidate, const std::string& caseName, bool telnetAnyPort);

    TemporaryFolder folder;
    std::unique_ptr<ChildProcess> process;
    std::string address;
    std::uint16_t telnetPort = 0;
    std::uint16_t netbiosPort = 0;
    bool ready = false;
    bool failed = false;
};
