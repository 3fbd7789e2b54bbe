#pragma once

#include <QString>

#include <cstdint>
#include <string>

// A dotted IPv4 address as one number in host order, as Add Device hands it on.
inline std::uint32_t HostOrder(const std::string& dotted)
{
    std::uint32_t value = 0;
    for (const QString& part : QString::fromStdString(dotted).split('.'))
        value = (value << 8) | part.toUInt();
    return value;
}
