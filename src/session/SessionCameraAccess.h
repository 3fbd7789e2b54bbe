#pragma once

#include "ICameraResources.h"
#include "ICameraTexts.h"
#include "ICameraWriter.h"
#include "LinuxCaptureDriver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

class CDevice;
class DeviceLinkHost;
class IFrameServices;
class SessionWorker;

// The window's reads and writes of a camera's resources, done on the camera session's worker so
// that the user-interface thread never waits on a camera's resource service or local unit: keys,
// focus, freeze, adjust, the measurement box, the camera's texts, the frame rate and the
// temperature table.
//
// Each request is pinned when it is made, on the user-interface thread, to the device current
// then and to the facts of its local channel; it runs with them whatever is selected by the time
// its turn comes. Results come back through PostToUiThread and are dropped once this object is
// gone.
//
// While requests are in flight:
//  - writes (Issue, the write shortcuts, WriteByteResource / WriteIntResource) run in the order
//    they were issued, each to the camera it was issued for; a newer selection never drops one.
//    The shortcuts answer 0 and the full writes true at once; their outcome is only logged, as
//    the window never judged it (the keys hear theirs through Issue);
//  - reads (Read) carry a name: a newer read of that name replaces one that has not started (a
//    newer box or format read replaces a pending one). A read asked before the last
//    OnDeviceSelected is dropped when its turn comes, and its answer, if it was under way, is
//    not delivered;
//  - text exchanges (Exchange) are never dropped; their caller judges the camera on arrival;
//  - a telnet button is handed to the user-interface thread, where the telnet client lives, and
//    waited for there, so that it keeps its place among the camera's writes;
//  - a local request runs the local exchange on the worker (no nested event loop); one asked
//    while another is under way waits behind it.
// Stop requested on the worker (quitting) ends socket waits and local polls within their slice
// (ThreadStop), so a hung camera holds the quit for well under SessionWorker::kStopBoundMs.
//
// Threading: every public member on the user-interface thread; the jobs run on the worker.
class SessionCameraAccess : public ICameraWriter, public ICameraResources, public ICameraTexts {
public:
    // What a request is pinned to.
    struct Target {
        std::shared_ptr<CDevice> device;
        LocalCaptureFacts local;
    };
    // Carries a local request block through the channel of the pinned facts (on the worker).
    using LocalExchange = std::function<int(const LocalCaptureFacts& facts, std::uint32_t length, std::uint8_t* block)>;

    struct Parts {
        SessionWorker& worker;
        IFrameServices& frame;
        // The window's camera link: its current device and its telnet channel (user-interface
        // thread).
        DeviceLinkHost& uiLink;
        // The device current now and its local channel's facts (user-interface thread).
        std::function<Target()> target;
        LocalExchange localExchange;
    };

    explicit SessionCameraAccess(Parts parts);
    ~SessionCameraAccess() override;
    SessionCameraAccess(const SessionCameraAccess&) = delete;
    SessionCameraAccess& operator=(const SessionCameraAccess&) = delete;

    // A new camera was selected: reads asked for until now are dropped.
    void OnDeviceSelected();

    CDevice* currentDevice() const override;
    int SetByteResource(const std::string& path, std::int8_t value) override;
    int SetIntResource(const std::string& path, std::int32_t value) override;
    int SetStringResource(const std::string& path, const std::string& text) override;
    void Issue(const Job& job, const Done& done = {}) override;

    // Reads never wait here: without Read they answer nothing.
    std::optional<std::int32_t> ReadIntResource(const std::string& path) override;
    bool WriteByteResource(const std::string& path, std::int8_t value) override;
    bool WriteIntResource(const std::string& path, std::int32_t value) override;
    void Read(const std::string& replaces, const ReadJob& job, const std::function<void()>& done) override;

    std::optional<std::string> ReadTextResource(const std::string& path) override;
    bool WriteWideTextResource(const std::string& path, const std::string& text) override;
    void Exchange(const TextJob& job, const std::function<void()>& done) override;

private:
    class PinnedLink;
    struct Shared {
        std::atomic<std::uint64_t> selection{0};
    };
    enum class Dropped { Never, WithSelection };
    using Work = std::function<void(PinnedLink& link)>;

    // Posts the work pinned to the current target; `delivered` runs on the user-interface thread
    // when it is done (unless dropped).
    void Post(const std::string& replaces, Dropped dropped, Work work, std::function<void()> delivered);

    Parts parts_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
