/*
 * Lets the user-interface thread read and write a camera without waiting for it: a request becomes
 * a task on the session's worker, and its completion is posted back. Post is the core; the other
 * methods differ in the work they hand it and in whether a new selection drops it. The target is
 * taken when the request is posted and reached through a PinnedLink, so a later selection cannot
 * redirect the request to another camera. A weak reference to shared_ tells the task and its
 * completion whether to go on.
 */
#include "SessionCameraAccess.h"

#include "CDevice.h"
#include "DeviceLinkHost.h"
#include "IFrameServices.h"
#include "LinkCameraWriter.h"
#include "LinkResult.h"
#include "SessionWorker.h"
#include "ThreadStop.h"

#include <condition_variable>
#include <mutex>
#include <optional>

// The link a request runs with on the worker: the device and local channel it was pinned to,
// the telnet channel reached on the user-interface thread.
class SessionCameraAccess::PinnedLink : public DeviceLinkHost {
public:
    // The exchange function, frame and uiLink are kept by reference, so a link must not outlive
    // its task; Post builds it as a local inside the closure that holds the function.
    PinnedLink(Target target, const LocalExchange& local, IFrameServices& frame, DeviceLinkHost& uiLink,
               std::weak_ptr<void> alive, std::stop_token stop)
        : target_(std::move(target)), local_(local), frame_(frame), uiLink_(uiLink), alive_(std::move(alive)),
          stop_(std::move(stop))
    {
    }

    CDevice* currentDevice() const override { return target_.device.get(); }
    const std::shared_ptr<CDevice>& device() const { return target_.device; }

    int LocalResourceExchange(std::uint32_t length, std::uint8_t* block) override
    {
        return local_ ? local_(target_.local, length, block) : kLinkGeneralFailure;
    }

    // Only the user-interface thread touches the client: see ConnectTelnet and PressTelnetButton.
    CTelnetClient& telnet() override { return uiLink_.telnet(); }

    bool ConnectTelnet() override
    {
        frame_.PostToUiThread([alive = alive_, uiLink = &uiLink_] {
            if (alive.lock())
                uiLink->ConnectTelnet();
        });
        // Says that the connect was posted, not that it succeeded; the outcome is not reported
        // back.
        return true;
    }

    int PressTelnetButton(std::string_view button) override
    {
        // Shared by the waiting worker and the posted press. A stop can end the wait first, and
        // the late press then still writes into live memory.
        struct Answer {
            std::mutex mutex;
            std::condition_variable_any arrived;
            std::optional<int> result;
        };
        auto answer = std::make_shared<Answer>();
        frame_.PostToUiThread([alive = alive_, uiLink = &uiLink_, answer, text = std::string(button)] {
            const int result = alive.lock() ? uiLink->PressTelnetButton(text) : kLinkSocketFailure;
            std::lock_guard lock(answer->mutex);
            answer->result = result;
            answer->arrived.notify_all();
        });
        std::unique_lock lock(answer->mutex);
        // Wakes on the answer or on a stop request; a stop without an answer gives
        // kLinkSocketFailure. The user-interface thread must not wait for this task without
        // requesting its stop, because the press has to run there.
        answer->arrived.wait(lock, stop_, [&] { return answer->result.has_value(); });
        return answer->result.value_or(kLinkSocketFailure);
    }

private:
    Target target_;
    const LocalExchange& local_;
    IFrameServices& frame_;
    DeviceLinkHost& uiLink_;
    std::weak_ptr<void> alive_;
    std::stop_token stop_;
};

SessionCameraAccess::SessionCameraAccess(Parts parts) : parts_(std::move(parts)) {}

SessionCameraAccess::~SessionCameraAccess() = default;

void SessionCameraAccess::OnDeviceSelected()
{
    // Makes older WithSelection requests stale. A read posted at selection 4 is dropped once this
    // makes it 5, while a Never write still goes to the camera it was posted for.
    ++shared_->selection;
}

CDevice* SessionCameraAccess::currentDevice() const
{
    return parts_.uiLink.currentDevice();
}

void SessionCameraAccess::Post(const std::string& replaces, Dropped dropped, Work work, std::function<void()> delivered)
{
    const std::uint64_t selection = shared_->selection;
    const std::weak_ptr<Shared> weak = shared_;
    // Dropped::Never guards against a new selection only: when shared_ is gone, such a request is
    // skipped too.
    const auto stale = [weak, dropped, selection] {
        const auto shared = weak.lock();
        return !shared || (dropped == Dropped::WithSelection && shared->selection != selection);
    };
    // parts_.target() is called here, at posting time, and not when the worker gets to the task.
    auto task = [target = parts_.target(), local = parts_.localExchange, frame = &parts_.frame,
                 uiLink = &parts_.uiLink, weak, stale, work = std::move(work),
                 delivered = std::move(delivered)](std::stop_token stop) {
        if (stale())
            return;
        {
            const ThreadStopScope scope(stop);
            PinnedLink link(target, local, *frame, *uiLink, weak, stop);
            work(link);
        }
        // Checked again on the user-interface thread, since the selection may have changed while
        // the work ran; the work is then done but its completion is withheld.
        frame->PostToUiThread([stale, delivered] {
            if (!stale() && delivered)
                delivered();
        });
    };
    if (replaces.empty())
        parts_.worker.Post(std::move(task));
    else
        parts_.worker.PostReplacing(replaces, std::move(task));
}

void SessionCameraAccess::Issue(const Job& job, const Done& done)
{
    struct Outcome {
        std::shared_ptr<CDevice> device;
        int result = 0;
    };
    // Written by the worker and read by the completion, which is posted after the work has ended,
    // so the two never touch it at once.
    auto outcome = std::make_shared<Outcome>();
    Post(
        {}, Dropped::Never,
        [job, outcome](PinnedLink& link) {
            LinkCameraWriter writer(link);
            outcome->result = job(writer);
            outcome->device = link.device();
        },
        [done, outcome] {
            // Not called when the target had no device or the request went stale, so a caller must
            // not count on done.
            if (done && outcome->device)
                done(*outcome->device, outcome->result);
        });
}

int SessionCameraAccess::SetByteResource(const std::string& path, std::int8_t value)
{
    Issue([path, value](ICameraWriter& camera) { return camera.SetByteResource(path, value); });
    // 0 means that the write was posted; the camera's own result is not known yet.
    return 0;
}

int SessionCameraAccess::SetIntResource(const std::string& path, std::int32_t value)
{
    Issue([path, value](ICameraWriter& camera) { return camera.SetIntResource(path, value); });
    return 0;
}

int SessionCameraAccess::SetStringResource(const std::string& path, const std::string& text)
{
    Issue([path, text](ICameraWriter& camera) { return camera.SetStringResource(path, text); });
    return 0;
}

std::optional<std::int32_t> SessionCameraAccess::ReadIntResource(const std::string&)
{
    // Gives no value and asks no camera, as an answer would mean waiting for the worker; Read
    // takes a job for this.
    return std::nullopt;
}

bool SessionCameraAccess::WriteByteResource(const std::string& path, std::int8_t value)
{
    Post({}, Dropped::Never, [path, value](PinnedLink& link) { LinkCameraWriter(link).WriteByteResource(path, value); },
         {});
    // True before the camera has been reached: a write that fails later is not reported to the
    // caller.
    return true;
}

bool SessionCameraAccess::WriteIntResource(const std::string& path, std::int32_t value)
{
    Post({}, Dropped::Never, [path, value](PinnedLink& link) { LinkCameraWriter(link).WriteIntResource(path, value); },
         {});
    return true;
}

void SessionCameraAccess::Read(const std::string& replaces, const ReadJob& job, const std::function<void()>& done)
{
    // With a name in replaces, a newer read takes the place of a pending one of that name, and the
    // completion of the one replaced does not come.
    Post(
        replaces, Dropped::WithSelection,
        [job](PinnedLink& link) {
            LinkCameraWriter reader(link);
            job(reader);
        },
        done);
}

std::optional<std::string> SessionCameraAccess::ReadTextResource(const std::string&)
{
    return std::nullopt;
}

bool SessionCameraAccess::WriteWideTextResource(const std::string&, const std::string&)
{
    return false;
}

void SessionCameraAccess::Exchange(const TextJob& job, const std::function<void()>& done)
{
    // Unlike Read, this outlasts a new selection, so done may run while another camera is the
    // current one.
    Post(
        {}, Dropped::Never,
        [job](PinnedLink& link) {
            LinkCameraWriter texts(link);
            job(texts);
        },
        done);
}
