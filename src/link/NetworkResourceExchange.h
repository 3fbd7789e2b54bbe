#pragma once

#include "LinkResult.h"
#include "ResourceValue.h"

#include <string>
#include <string_view>

// One read or write of a network camera: a fresh connection per exchange, closed before
// returning. When the camera answers 170 (log in first) the link logs in on a second connection,
// ignoring the login's result, and repeats the request on a third.
// Results are those of ResourceConnect / ResourceGet / ResourceSet; `failure`, when given, says why
// the last step did not succeed.
int NetworkResourceGet(const std::string& address, int headerLength, std::string_view path, ResourceValuePtr& value,
                       LinkFailure* failure = nullptr);
int NetworkResourceSet(const ResourceValue& value, const std::string& address, int headerLength, std::string_view path,
                       LinkFailure* failure = nullptr);
