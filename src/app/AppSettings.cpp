/*
 * Loads and saves the player's snapshot folder, video folder and area switch through a QSettings
 * store that the caller passes in. Reading replaces each absent or unusable value with a default
 * built from the desktop's folders, so the caller gets a complete set. Reading and writing share
 * one group and the same keys.
 */
#include "AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kGroup = QStringLiteral("settings");
const QString kSnapshotPath = QStringLiteral("snapshotpath");
const QString kVideoPath = QStringLiteral("videopath");
const QString kUseArea = QStringLiteral("usearea");

std::optional<QString> Folder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    // Qt returns an empty path when it cannot determine the location; nullopt lets value_or() pick
    // the next choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString ReadText(QSettings& store, const QString& key, const QString& fallback)
{
    const QVariant value = store.value(key);
    if (value.typeId() != QMetaType::QString)
        return fallback;  // absent, or not a text (a list, a number written by hand...)
    return value.toString();
}

int ReadNumber(QSettings& store, const QString& key, int fallback)
{
    bool isNumber = false;
    // A missing key gives an invalid QVariant, which leaves isNumber false just as unparsable text
    // does.
    const int number = store.value(key).toInt(&isNumber);
    return isNumber ? number : fallback;
}

}  // namespace

FolderDefaults FolderDefaults::FromDesktop()
{
    return {Folder(QStandardPaths::PicturesLocation), Folder(QStandardPaths::MoviesLocation), QDir::homePath()};
}

AppSettings ReadAppSettings(QSettings& store, const FolderDefaults& folders)
{
    AppSettings settings;
    store.beginGroup(kGroup);
    settings.snapshotPath = ReadText(store, kSnapshotPath, folders.pictures.value_or(folders.home));
    // Needs snapshotPath read first: with no videos folder, a stored snapshot path of /a makes /a
    // the video default too.
    settings.videoPath = ReadText(store, kVideoPath, folders.videos.value_or(settings.snapshotPath));
    settings.useArea = ReadNumber(store, kUseArea, 0) != 0;
    store.endGroup();
    return settings;
}

void WriteAppSettings(QSettings& store, const AppSettings& settings)
{
    store.beginGroup(kGroup);
    store.setValue(kVideoPath, settings.videoPath);
    store.setValue(kSnapshotPath, settings.snapshotPath);
    store.setValue(kUseArea, settings.useArea ? 1 : 0);
    store.endGroup();
    // Writes now instead of waiting for the event loop or the destructor.
    store.sync();
}

// Call before default-constructing a QSettings, which takes its names and format from here.
void SelectSettingsStore()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VEXO Systems"));
    QCoreApplication::setApplicationName(QStringLiteral("VEXO IR Camera Player"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
}
