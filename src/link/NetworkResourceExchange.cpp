#include "NetworkResourceExchange.h"

#include "LinkResult.h"
#include "ResourceClient.h"
#include "SocketHandle.h"

#include <functional>

namespace {

using Exchange = std::function<int(int connection)>;

// Runs one exchange on its own connection; the connection is closed whatever happens.
int OnFreshConnection(const std::string& address, const Exchange& exchange)
{
    const int connection = ResourceConnect(address);
    if (connection < 0)
        return connection;
    SocketHandle owned(connection);
    return exchange(owned.Get());
}

int WithLoginRetry(const std::string& address, int headerLength, const Exchange& exchange)
{
    const int result = OnFreshConnection(address, exchange);
    if (result != kCameraLoginRequired)
        return result;
    const int loginConnection = ResourceConnect(address);
    if (loginConnection < 0)
        return loginConnection;
    {
        // The login's own result does not matter: the repeated request meets the camera's verdict.
        SocketHandle owned(loginConnection);
        ResourceLogin(headerLength, owned.Get());
    }
    return OnFreshConnection(address, exchange);
}

}  // namespace

int NetworkResourceGet(const std::string& address, int headerLength, std::string_view path, ResourceValuePtr& value)
{
    return WithLoginRetry(address, headerLength,
                          [&](int connection) { return ResourceGet(headerLength, connection, path, value); });
}

int NetworkResourceSet(const ResourceValue& value, const std::string& address, int headerLength, std::string_view path)
{
    return WithLoginRetry(address, headerLength,
                          [&](int connection) { return ResourceSet(value, headerLength, connection, path); });
}
