/*
 * Keeps one stop token per thread; nested scopes each put back the token they displaced when they
 * end.
 */
#include "ThreadStop.h"

namespace {
thread_local std::stop_token installed;
}  // namespace

ThreadStopScope::ThreadStopScope(std::stop_token token) : previous_(std::move(installed))
{
    installed = std::move(token);
}

ThreadStopScope::~ThreadStopScope()
{
    installed = std::move(previous_);
}

std::stop_token CurrentThreadStop()
{
    return installed;
}
