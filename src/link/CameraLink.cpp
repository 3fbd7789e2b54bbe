#include "CameraLink.h"

#include "CTelnetClient.h"
#include "LinkResult.h"

#include <QThread>

CameraLink::CameraLink(CurrentDeviceSource currentDevice, LocalExchange localExchange)
    : currentDevice_(std::move(currentDevice)),
      localExchange_(std::move(localExchange)),
      telnet_(std::make_unique<CTelnetClient>())
{
}

CameraLink::~CameraLink()
{
    // The last holder may be a worker thread: the telnet client and its socket are then ended
    // by the thread they live on.
    if (telnet_->thread() != QThread::currentThread())
        telnet_.release()->deleteLater();
}

CDevice* CameraLink::currentDevice() const
{
    return currentDevice_ ? currentDevice_() : nullptr;
}

int CameraLink::LocalResourceExchange(std::uint32_t length, std::uint8_t* block)
{
    return localExchange_ ? localExchange_(length, block) : kLinkGeneralFailure;
}
