#pragma once

#include "ICameraResources.h"
#include "ICameraTexts.h"
#include "ICameraWriter.h"

class DeviceLinkHost;

// Camera control's reads and writes carried by a camera link on its current device: the write
// shortcuts for buttons and commands, the general resource access for the rest. The window's
// requests use one over a link pinned to the device current when they were made, on the camera
// session's worker (SessionCameraAccess); it waits for each exchange on the calling thread.
class LinkCameraWriter : public ICameraWriter, public ICameraResources, public ICameraTexts {
public:
    explicit LinkCameraWriter(DeviceLinkHost& frame) : frame_(frame) {}

    CDevice* currentDevice() const override;
    int SetByteResource(const std::string& path, std::int8_t value) override;
    int SetIntResource(const std::string& path, std::int32_t value) override;
    int SetStringResource(const std::string& path, const std::string& text) override;

    std::optional<std::int32_t> ReadIntResource(const std::string& path) override;
    bool WriteByteResource(const std::string& path, std::int8_t value) override;
    bool WriteIntResource(const std::string& path, std::int32_t value) override;

    std::optional<std::string> ReadTextResource(const std::string& path) override;
    bool WriteWideTextResource(const std::string& path, const std::string& text) override;

private:
    DeviceLinkHost& frame_;
};
