/*
 * Turns the stored keys into a LinkSettings value and keeps one process-wide copy behind a mutex.
 * Loading installs nothing: the loaded value takes effect only once it is passed to
 * SetLinkSettings.
 */
#include "LinkSettings.h"

#include <QSettings>

#include <mutex>

namespace {

std::mutex settingsMutex;
LinkSettings processSettings;

}  // namespace

LinkSettings LinkSettings::Load(QSettings& store)
{
    LinkSettings settings;
    store.beginGroup(QStringLiteral("link"));
    if (store.contains(QStringLiteral("password"))) {
        const QByteArray stored = store.value(QStringLiteral("password")).toString().toUtf8();
        // The limit counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and
        // are ignored.
        if (static_cast<std::size_t>(stored.size()) <= kMaxPasswordLength)
            settings.password = stored.toStdString();
    }
    bool isNumber = false;
    const int port = store.value(QStringLiteral("rtspport"), kDefaultRtspPort).toInt(&isNumber);
    // Text that is no number, 0 and 70000 all leave the default port in place.
    if (isNumber && port > 0 && port <= 65535)
        settings.rtspPort = port;
    store.endGroup();
    return settings;
}

LinkSettings LinkSettings::LoadUserSettings()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VEXO Systems"),
                    QStringLiteral("VEXO IR Camera Player"));
    return Load(store);
}

void SetLinkSettings(const LinkSettings& settings)
{
    std::lock_guard lock(settingsMutex);
    processSettings = settings;
}

// Returns a copy made under the lock, so a later SetLinkSettings does not change what the caller
// holds.
LinkSettings CurrentLinkSettings()
{
    std::lock_guard lock(settingsMutex);
    return processSettings;
}
