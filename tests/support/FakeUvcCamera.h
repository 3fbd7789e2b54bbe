#pragma once

// The maker's USB camera on a fake sysfs (umockdev): the USB device with its descriptors
// (video-control interface 0: input terminal 1, extension unit 4, output terminal 3), the
// video node /dev/video7 (character device 81:7) and, when it answers, the extension unit's
// control queries (UVCIOC_CTRL_QUERY, unit 4, selector 1, 256 bytes) answered the way the camera
// does: "not yet" on the first read after a request, then the answer. The test runs under
// umockdev-wrapper; programs it starts inherit the fake.
//
// Threading: umockdev answers the queries on a thread of its own; the camera's record is
// guarded by its lock.

#include <umockdev.h>

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

class FakeUvcCamera {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct Request {
        std::uint8_t kind;  // 0x01 get, 0x11 set
        std::string path;
        Bytes value;        // what follows the path's NUL in a set
    };

    FakeUvcCamera() : testbed_(umockdev_testbed_new()) {}
    ~FakeUvcCamera()
    {
        if (handler_ != nullptr)
            g_object_unref(handler_);
        g_object_unref(testbed_);
    }
    FakeUvcCamera(const FakeUvcCamera&) = delete;
    FakeUvcCamera& operator=(const FakeUvcCamera&) = delete;

    // Known only once a test bed exists, so asked of the camera.
    bool InMockEnvironment() const { return umockdev_in_mock_environment(); }

    // Adds the device; false (with why in error) when umockdev refused it.
    bool Add(const char* vendor, const char* product, bool answers, std::string& error)
    {
        const std::string description =
            "P: /devices/usb1/1-1/1-1:1.0/video4linux/video7\nN: video7\n"
            "E: DEVNAME=/dev/video7\nE: MAJOR=81\nE: MINOR=7\nE: SUBSYSTEM=video4linux\nA: dev=81:7\nA: name=uvc\n\n"
            "P: /devices/usb1/1-1/1-1:1.0\nE: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\nA: bInterfaceNumber=00\n\n"
            "P: /devices/usb1/1-1\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nA: idVendor=" + std::string(vendor) +
            "\nA: idProduct=" + product + "\nH: descriptors=" + Hex(Descriptors()) + "\n";
        GError* failure = nullptr;
        if (!umockdev_testbed_add_from_string(testbed_, description.c_str(), &failure))
            return Failed(failure, error);
        if (answers) {
            handler_ = umockdev_ioctl_base_new();
            g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&FakeUvcCamera::HandleIoctl), this);
            if (!umockdev_testbed_attach_ioctl(testbed_, "/dev/video7", handler_, &failure))
                return Failed(failure, error);
        }
        return true;
    }

    // Every request the camera received, in order.
    std::vector<Request> Requests()
    {
        std::lock_guard hold(lock_);
        return requests_;
    }
    int WrongQueries()
    {
        std::lock_guard hold(lock_);
        return wrongQueries_;
    }
    // A camera that takes its time: each answer is "not yet" until delay has passed since its
    // request.
    void SetAnswerDelay(std::chrono::milliseconds delay)
    {
        std::lock_guard hold(lock_);
        answerDelay_ = delay;
    }
    // Requests that arrived while the one before was still unanswered: two exchanges at once.
    int Overlaps()
    {
        std::lock_guard hold(lock_);
        return overlaps_;
    }

private:
    static Bytes Descriptors()
    {
        return {9, 0x02, 0, 0, 2, 1, 0, 0x80, 250,
                9, 0x04, 0, 0, 1, 0x0E, 0x01, 0, 0,
                13, 0x24, 0x01, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                18, 0x24, 0x02, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                27, 0x24, 0x06, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                9, 0x24, 0x03, 3, 0, 0, 0, 0, 0,
                9, 0x04, 1, 0, 0, 0x0E, 0x02, 0, 0};
    }
    static std::string Hex(const Bytes& bytes)
    {
        std::string hex;
        for (std::uint8_t byte : bytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", byte);
            hex += digits;
        }
        return hex;
    }
    static bool Failed(GError* failure, std::string& error)
    {
        error = failure != nullptr ? failure->message : "umockdev failed";
        if (failure != nullptr)
            g_error_free(failure);
        return false;
    }

    // The camera's answer to the request written last: ".system.rtp.frequency" reads 1, sets
    // are accepted, any other read is refused with code 5.
    Bytes Answer() const
    {
        const Request& last = requests_.back();
        if (last.kind == 0x11)
            return {0x12, 0x00};
        if (last.path == ".system.rtp.frequency")
            return {0x02, 0x02, 0x00, 0x00, 0x00, 0x01};
        return {0xFF, 0x05};
    }

    void Record(const std::uint8_t* control)
    {
        Request request{control[0], {}, {}};
        const std::size_t start = request.kind == 0x11 ? 2 : 1;
        const auto* text = reinterpret_cast<const char*>(control + start);
        request.path = std::string(text, strnlen(text, 256 - start));
        const std::size_t valueStart = start + request.path.size() + 1;
        if (request.kind == 0x11 && valueStart < 256)
            request.value.assign(control + valueStart, control + std::min<std::size_t>(valueStart + 16, 256));
        if (!requests_.empty() && !answered_)
            ++overlaps_;
        requests_.push_back(std::move(request));
        answeredOnce_ = false;
        answered_ = false;
        requestedAt_ = std::chrono::steady_clock::now();
    }
    bool AnswerDue() const { return answeredOnce_ && std::chrono::steady_clock::now() - requestedAt_ >= answerDelay_; }

    static gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
    {
        auto* camera = static_cast<FakeUvcCamera*>(data);
        if (umockdev_ioctl_client_get_request(client) != UVCIOC_CTRL_QUERY)
            return FALSE;
        // The argument is the address of the query, whose data member points at the control.
        UMockdevIoctlData* argument = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0,
                                                                  sizeof(uvc_xu_control_query), nullptr);
        if (argument == nullptr)
            return FALSE;
        uvc_xu_control_query query{};
        std::memcpy(&query, argument->data, sizeof query);
        UMockdevIoctlData* buffer =
            umockdev_ioctl_data_resolve(argument, offsetof(uvc_xu_control_query, data), query.size, nullptr);
        {
            std::lock_guard hold(camera->lock_);
            if (buffer == nullptr || query.unit != 4 || query.selector != 1 || query.size != 256) {
                ++camera->wrongQueries_;
                umockdev_ioctl_client_complete(client, -1, ENOENT);
            } else if (query.query == UVC_SET_CUR) {
                camera->Record(buffer->data);
                umockdev_ioctl_client_complete(client, 0, 0);
            } else {
                Bytes answer(256, 0);
                if (camera->AnswerDue() && !camera->requests_.empty()) {
                    const Bytes given = camera->Answer();
                    std::copy(given.begin(), given.end(), answer.begin());
                    camera->answered_ = true;
                }
                camera->answeredOnce_ = true;
                umockdev_ioctl_data_update(buffer, 0, answer.data(), static_cast<gint>(answer.size()));
                umockdev_ioctl_client_complete(client, 0, 0);
            }
        }
        if (buffer != nullptr)
            g_object_unref(buffer);
        g_object_unref(argument);
        return TRUE;
    }

    UMockdevTestbed* testbed_;
    UMockdevIoctlBase* handler_ = nullptr;
    std::mutex lock_;
    std::vector<Request> requests_;
    bool answeredOnce_ = false;
    bool answered_ = false;
    int wrongQueries_ = 0;
    int overlaps_ = 0;
    std::chrono::milliseconds answerDelay_{0};
    std::chrono::steady_clock::time_point requestedAt_;
};
