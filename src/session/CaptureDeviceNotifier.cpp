#include "CaptureDeviceNotifier.h"

#include <QSocketNotifier>

#include <poll.h>

namespace {

bool Readable(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

// Events handled per wake-up at most: a burst (a hub with several cameras) is handled over a few
// turns of the event loop, never in one long stall.
constexpr int kEventsPerWake = 32;

}  // namespace

CaptureDeviceNotifier::CaptureDeviceNotifier(std::unique_ptr<IVideoDeviceEvents> events, Handler handler,
                                             QObject* parent)
    : QObject(parent), events_(std::move(events)), handler_(std::move(handler))
{
    if (!events_ || events_->fd() < 0)
        return;
    notifier_ = new QSocketNotifier(events_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
}

CaptureDeviceNotifier::~CaptureDeviceNotifier()
{
    // The notifier goes before the descriptor it watches.
    delete notifier_;
}

void CaptureDeviceNotifier::Drain()
{
    if (!events_)
        return;
    for (int handled = 0; handled < kEventsPerWake && Readable(events_->fd()); ++handled)
        if (std::optional<IVideoDeviceEvents::Event> event = events_->Receive(); event && handler_)
            handler_(event->change, event->device);
}
