#pragma once

#include <string>
#include <vector>

class QSettings;

// The cameras the operator added by address, kept in the per-user settings store in a group of
// their own ("cameras", one array entry per camera: "identity" and "address") so that they are
// listed again at the next start. A camera is kept once per identity (see CameraIdentity).
//
// Threading: plain functions on the store they are given; the caller owns the store.
struct RememberedCamera {
    std::string identity;
    std::string address;  // dotted IPv4

    friend bool operator==(const RememberedCamera&, const RememberedCamera&) = default;
};

// The kept cameras in the order they were added. An entry whose address is not a dotted IPv4
// address (the file edited by hand) is left out.
std::vector<RememberedCamera> ReadRememberedCameras(QSettings& store);

// Keeps one more camera after those already kept; false (nothing written) when one of the same
// identity is kept already.
bool RememberCamera(QSettings& store, const RememberedCamera& camera);
