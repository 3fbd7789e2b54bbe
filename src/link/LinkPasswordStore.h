#pragma once

#include "LinkSettings.h"

#include <optional>
#include <string>

// Where the camera login password is kept between runs: the desktop's secret store (the Secret
// Service, through libsecret) where one runs, else a file in the user's configuration folder
// that only the user may read ("VEXO Systems/link-password", mode 0600). A password found in
// the settings file's group "link" (where older versions kept it) is still read, and moves out
// of that file the first time a password is saved.
//
// Threading: any thread, one call at a time. Calls to the secret store block for one D-Bus
// exchange.
class LinkPasswordStore {
public:
    // configFolder: the user's configuration folder; the desktop's (XDG_CONFIG_HOME or
    // ~/.config) when empty. useSecretService: false keeps the desktop's secret store out (tests).
    explicit LinkPasswordStore(std::string configFolder = {}, bool useSecretService = true);

    // The stored password: the secret store's, else the file's; none when neither holds one.
    std::optional<std::string> Read() const;
    // Saves the password in the secret store, or in the user-only file when there is none.
    // False when neither could take it.
    bool Write(const std::string& password) const;

    std::string PasswordFilePath() const;

private:
    std::string configFolder_;
    bool useSecretService_;
};

// The link settings of the user: the settings file's group "link", with the password from the
// password store when one is kept there.
LinkSettings LoadUserLinkSettings(const LinkPasswordStore& store = LinkPasswordStore());

// Saves the RTSP port in the settings file and the password in the password store, removes a
// password left in the settings file, and makes both the settings of this process. False when
// the password could not be kept (the process uses it all the same).
bool SaveUserLinkSettings(const LinkSettings& settings, const LinkPasswordStore& store = LinkPasswordStore());
