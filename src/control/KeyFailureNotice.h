#pragma once

#include <optional>
#include <string>

class CDevice;

// Decides when the operator hears that the current camera refused a key press or did not answer
// it: once at the start of a run of failures on one device, not again for the presses that
// follow, and again after an accepted write or a new selection has ended the run. The camera
// itself stays the judge; nothing is repeated or retried.
//
// Threading: user-interface thread only (where the keys' results arrive).
class KeyFailureNotice {
public:
    // The status text for the result of one key's write on the device (0 accepted, 1..255 the
    // camera's refusal code, negative no answer); none when nothing is to be said.
    std::optional<std::string> OnResult(const CDevice& device, int result);
    // A new selection: the next failure is told again, also on the same device.
    void Reset() { failingDevice_ = nullptr; }

private:
    const CDevice* failingDevice_ = nullptr;
};

// "VEXO T777 refused the key (code 160)", "... does not answer the keys".
std::string KeyFailureText(const CDevice& device, int result);
