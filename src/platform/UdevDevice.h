#pragma once

#include <libudev.h>

#include <cctype>
#include <memory>
#include <string>

// Owners and readers for libudev objects, shared by the platform's device readers.
//
// Threading: plain functions and owners; a libudev context and what it made stay on the thread
// that uses them.

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// A string libudev gives, empty where it gives none.
inline std::string UdevText(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

// A sysfs attribute's text without the trailing blanks and line ends sysfs may carry.
inline std::string UdevAttribute(udev_device* device, const char* name)
{
    std::string value = UdevText(udev_device_get_sysattr_value(device, name));
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    return value;
}
