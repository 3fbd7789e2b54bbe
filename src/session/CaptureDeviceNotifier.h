#pragma once

#include "IVideoDeviceEvents.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// The window's registration for plug and unplug notifications of capture devices: a socket
// notifier on the event source's descriptor hands every arrival and removal to the handler.
// Unregistered when destroyed.
//
// Threading: user-interface thread only; the handler runs there, from the event loop.
class CaptureDeviceNotifier : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(IVideoDeviceEvents::Change, const VideoCaptureDevice&)>;

    CaptureDeviceNotifier(std::unique_ptr<IVideoDeviceEvents> events, Handler handler, QObject* parent);
    ~CaptureDeviceNotifier() override;

    // Handles every event that waits now.
    void Drain();

private:
    std::unique_ptr<IVideoDeviceEvents> events_;
    Handler handler_;
    QSocketNotifier* notifier_ = nullptr;
};
