#pragma once

#include <string>

// One host that answered the subnet scan.
class CCamera {
public:
    CCamera() = default;
    virtual ~CCamera() = default;
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    std::string address;  // dotted IPv4 address of the answering host
    std::string name;     // NetBIOS name as received, padding blanks included
};
