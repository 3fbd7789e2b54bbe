/*
 * Runs each read or write on a connection of its own and adds the login step the camera may ask
 * for. The exchange is passed as a callable, so that the same request can run again after the
 * login. It is repeated once at most: a second 170 goes back to the caller as the result.
 */
#include "NetworkResourceExchange.h"

#include "LinkResult.h"
#include "ResourceClient.h"
#include "SocketHandle.h"

#include <functional>

namespace {

using Exchange = std::function<int(int connection)>;

// Runs one exchange on its own connection; the connection is closed whatever happens.
int OnFreshConnection(const std::string& address, const Exchange& exchange, LinkFailure* failure)
{
    const int connection = ResourceConnect(address, failure);
    if (connection < 0)
        return connection;
    // The handle closes the connection on every way out, including an exception from the exchange.
    SocketHandle owned(connection);
    return exchange(owned.Get());
}

int WithLoginRetry(const std::string& address, int headerLength, const Exchange& exchange, LinkFailure* failure)
{
    const int result = OnFreshConnection(address, exchange, failure);
    if (result != kCameraLoginRequired)
        return result;
    const int loginConnection = ResourceConnect(address, failure);
    // A failed connection for the login replaces the camera's 170: the caller then sees, for
    // example, kLinkSocketFailure with the reason Refused.
    if (loginConnection < 0)
        return loginConnection;
    {
        // The login's own result does not matter: the repeated request meets the camera's verdict.
        SocketHandle owned(loginConnection);
        // The failure pointer is left out, so a failed login writes no reason. The enclosing scope
        // closes this connection before the repeated request opens its own.
        ResourceLogin(headerLength, owned.Get());
    }
    return OnFreshConnection(address, exchange, failure);
}

}  // namespace

int NetworkResourceGet(const std::string& address, int headerLength, std::string_view path, ResourceValuePtr& value,
                       LinkFailure* failure)
{
    // The lambda holds references to the caller's arguments, which is sound because both runs end
    // before this call returns.
    return WithLoginRetry(
        address, headerLength,
        [&](int connection) { return ResourceGet(headerLength, connection, path, value, failure); }, failure);
}

int NetworkResourceSet(const ResourceValue& value, const std::string& address, int headerLength, std::string_view path,
                       LinkFailure* failure)
{
    return WithLoginRetry(
        address, headerLength,
        [&](int connection) { return ResourceSet(value, headerLength, connection, path, failure); }, failure);
}
