#pragma once

#include <cstddef>
#include <string>

class QSettings;

// Settings of the camera link, kept in the per-user INI store (organisation "VEXO Systems",
// application "VEXO IR Camera Player") under the group "link".
//
// The password is a secret: nothing in the link prints, logs or shows it.
struct LinkSettings {
    static constexpr const char* kDefaultPassword = "7qumz";
    static constexpr std::size_t kMaxPasswordLength = 255;  // one length byte in the login request
    static constexpr int kDefaultRtspPort = 554;

    std::string password = kDefaultPassword;
    int rtspPort = kDefaultRtspPort;

    // Reads group "link" of the given store. A missing key keeps its default; a stored password
    // longer than 255 bytes cannot be sent and is ignored in favour of the default, and so is a
    // port outside 1..65535.
    static LinkSettings Load(QSettings& store);
    // Reads the per-user store.
    static LinkSettings LoadUserSettings();
};

// The settings the link uses in this process. The program and vexo-ctl set them once at start;
// until then the defaults apply. Safe to call from any thread.
void SetLinkSettings(const LinkSettings& settings);
LinkSettings CurrentLinkSettings();
