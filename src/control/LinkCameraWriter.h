#pragma once

#include "ICameraWriter.h"

class DeviceLinkHost;

// Camera control's writes carried by the camera link's write shortcuts on the window's current
// device.
class LinkCameraWriter : public ICameraWriter {
public:
    explicit LinkCameraWriter(DeviceLinkHost& frame) : frame_(frame) {}

    CDevice* currentDevice() const override;
    void SetByteResource(const std::string& path, std::int8_t value) override;
    void SetIntResource(const std::string& path, std::int32_t value) override;
    void SetStringResource(const std::string& path, const std::string& text) override;

private:
    DeviceLinkHost& frame_;
};
