/*
 * Default telnet handling on the calling thread: a button goes out only over a channel that is
 * already up.
 */
#include "DeviceLinkHost.h"

#include "CTelnetClient.h"
#include "LinkResult.h"

#include <string>

bool DeviceLinkHost::ConnectTelnet()
{
    return TelnetConnect(*this);
}

int DeviceLinkHost::PressTelnetButton(std::string_view button)
{
    CTelnetClient& client = telnet();
    if (!client.connected) {
        ConnectTelnet();
        // Returned even when connecting succeeds at once: this press is dropped.
        return kLinkSocketFailure;
    }
    return TelnetSend(client, "bt " + std::string(button) + "\r\n") ? 0 : kLinkSocketFailure;
}
