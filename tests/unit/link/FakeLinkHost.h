#pragma once

#include "CDevice.h"
#include "CTelnetClient.h"
#include "DeviceLinkHost.h"
#include "LinkResult.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A main window stand-in: a current device, a scripted local channel and a telnet client.
class FakeLinkHost : public DeviceLinkHost {
public:
    CDevice* currentDevice() const override { return device; }

    int LocalResourceExchange(std::uint32_t length, std::uint8_t* block) override
    {
        requests.emplace_back(block, block + length);
        std::copy(answer.begin(), answer.end(), block + 6);
        return status;
    }

    CTelnetClient& telnet() override { return client; }

    CDevice* device = nullptr;
    int status = 0;                              // what the local channel reports
    std::vector<std::uint8_t> answer;            // placed at block offset 6
    std::vector<std::vector<std::uint8_t>> requests;  // every block handed to the channel
    CTelnetClient client;
};
