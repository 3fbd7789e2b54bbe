/*
 * Turns each readable signal of the link monitor's descriptor into handler calls, one per received
 * event.
 */
#include "AdapterNotifications.h"

#include <QSocketNotifier>

AdapterNotifications::AdapterNotifications(std::unique_ptr<ILinkMonitor> monitor, Handler handler)
    : monitor_(std::move(monitor)), handler_(std::move(handler)),
      notifier_(std::make_unique<QSocketNotifier>(monitor_->fd(), QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Deliver(); });
}

// Defined where QSocketNotifier is complete. Members go in reverse order, the notifier before the
// monitor it watches.
AdapterNotifications::~AdapterNotifications() = default;

void AdapterNotifications::Deliver()
{
    for (const AdapterChangeEvent& event : monitor_->Receive())
        handler_(event);
}
