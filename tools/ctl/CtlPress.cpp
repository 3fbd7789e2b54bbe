#include "CtlCommand.h"

#include "CDevice.h"
#include "CameraLink.h"
#include "DeviceResourceAccess.h"
#include "CameraKeys.h"
#include "ICameraWriter.h"
#include "LinkResult.h"
#include "ResourceValue.h"

#include <cstdio>
#include <map>

namespace {

// The key names of the camera key tables and their virtual-key codes.
const std::map<std::string, int>& KeyNames()
{
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> keys = {
            {"up", VirtualKey::Up},       {"down", VirtualKey::Down}, {"left", VirtualKey::Left},
            {"right", VirtualKey::Right}, {"enter", VirtualKey::Return}, {"esc", VirtualKey::Escape},
            {"tab", VirtualKey::Tab},     {"s", 'S'}, {"a", 'A'}, {"f", 'F'}, {"n", 'N'}, {"y", 'Y'},
        };
        for (int n = 1; n <= 12; ++n)
            keys["f" + std::to_string(n)] = VirtualKey::F1 + n - 1;
        return keys;
    }();
    return names;
}

// One camera given on the command line, as the window's current device, on the same kind of
// camera link the window has (no local channel).
struct CommandLineCamera {
    CDevice device;
    CameraLink link{[this] { return &device; }};
};

// The window's writes, with their outcome kept so a script learns when the camera refused one.
// The first failure of a press is told (one line); the press's exit status follows it.
//
// Threading: the program's thread only.
class CheckedWriter : public ICameraWriter {
public:
    explicit CheckedWriter(DeviceLinkHost& camera) : camera_(camera) {}
    CDevice* currentDevice() const override { return camera_.currentDevice(); }
    int SetByteResource(const std::string& path, std::int8_t value) override { return Write(MakeByteValue(value), path); }
    int SetIntResource(const std::string& path, std::int32_t value) override { return Write(MakeIntValue(value), path); }
    int SetStringResource(const std::string& path, const std::string& text) override
    {
        return Write(MakeStringValue(text), path);
    }

    int Writes() const { return writes_; }
    int Status() const { return status_; }

private:
    int Write(ResourceValue* made, const std::string& path)
    {
        const ResourceValuePtr value(made);
        ++writes_;
        // A button that would go over a telnet channel not yet up reports no exchange.
        int result = kLinkSocketFailure;
        LinkFailure failure = LinkFailure::Refused;
        if (!SetDeviceResource(*value, camera_, path, &result, &failure) && status_ == 0)
            status_ = ReportLinkFailure(camera_.currentDevice()->address, result, failure, path, "write of " + path);
        return result;
    }

    DeviceLinkHost& camera_;
    int writes_ = 0;
    int status_ = 0;
};

// The key table a camera of this kind is pressed with, in words.
std::string TableOf(const CDevice& device)
{
    std::string kind = device.useFrameHeader == 1 ? "a newer camera" : "an older camera";
    if (!device.description.get().empty())
        kind += ", \"" + device.description.get() + "\"";
    return kind;
}

}  // namespace

int RunPress(const std::vector<std::string>& arguments)
{
    std::vector<std::string> positional;
    CommandLineCamera camera;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--header") {
            camera.device.useFrameHeader = 1;
        } else if (arguments[i] == "--description" && i + 1 < arguments.size()) {
            camera.device.description = arguments[++i];
        } else if (arguments[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "vexo-ctl: unknown option %s\n", arguments[i].c_str());
            return kCtlUsageError;
        } else {
            positional.push_back(arguments[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: vexo-ctl press ADDRESS KEY [--header] [--description TEXT]\n");
        return kCtlUsageError;
    }
    const auto key = KeyNames().find(positional[1]);
    if (key == KeyNames().end()) {
        std::fprintf(stderr, "vexo-ctl: unknown key \"%s\"\n", positional[1].c_str());
        return kCtlUsageError;
    }
    camera.device.address = positional[0];
    camera.device.name = "vexo-ctl";

    // The window's own mapping: a key-down and its key-up, the camera family taken from the
    // description.
    CheckedWriter writer(camera.link);
    CameraKeys keys(writer);
    keys.HandleCameraKey(KeyMessage{true, key->second, false});
    keys.HandleCameraKey(KeyMessage{false, key->second, false});
    if (writer.Writes() == 0) {
        std::fprintf(stderr, "vexo-ctl: key \"%s\" presses no button on this camera (%s): its key table has none; "
                             "nothing was sent\n", positional[1].c_str(), TableOf(camera.device).c_str());
        return kCtlUsageError;
    }
    return writer.Status();
}
