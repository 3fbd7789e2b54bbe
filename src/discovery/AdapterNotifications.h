#pragma once

#include "LinkMonitor.h"

#include <functional>
#include <memory>

class QSocketNotifier;

// Delivers the plug and unplug events of network adapters to the window's device-change
// handling: waits on a link monitor's descriptor in the user-interface thread's event loop and
// hands each event, in order, to the handler.
//
// Threading: created, used and destroyed on the user-interface thread; the handler runs there.
class AdapterNotifications {
public:
    using Handler = std::function<void(const AdapterChangeEvent& event)>;

    AdapterNotifications(std::unique_ptr<ILinkMonitor> monitor, Handler handler);
    ~AdapterNotifications();
    AdapterNotifications(const AdapterNotifications&) = delete;
    AdapterNotifications& operator=(const AdapterNotifications&) = delete;

    // Reads and hands on what is waiting now (the notifier calls it when the descriptor is readable).
    void Deliver();

private:
    std::unique_ptr<ILinkMonitor> monitor_;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
