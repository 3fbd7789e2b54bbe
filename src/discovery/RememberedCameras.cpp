/*
 * Keeps the camera list as one QSettings array that is read and rewritten as a whole. Both public
 * functions start from the same unfiltered read; only the one that returns the list to callers
 * drops entries with unusable addresses.
 */
#include "RememberedCameras.h"

#include "DeviceKinds.h"

#include <QSettings>

namespace {

const QString kArray = QStringLiteral("cameras");
const QString kIdentity = QStringLiteral("identity");
const QString kAddress = QStringLiteral("address");

std::vector<RememberedCamera> ReadAll(QSettings& store)
{
    std::vector<RememberedCamera> cameras;
    const int count = store.beginReadArray(kArray);
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        // A missing key reads as an empty string, so a damaged entry still takes its place in the
        // list.
        cameras.push_back({store.value(kIdentity).toString().toStdString(), store.value(kAddress).toString().toStdString()});
    }
    store.endArray();
    return cameras;
}

}  // namespace

std::vector<RememberedCamera> ReadRememberedCameras(QSettings& store)
{
    std::vector<RememberedCamera> cameras = ReadAll(store);
    std::erase_if(cameras, [](const RememberedCamera& camera) { return !ParseDottedAddress(camera.address); });
    return cameras;
}

bool RememberCamera(QSettings& store, const RememberedCamera& camera)
{
    // Every entry is written back, unreadable ones too: the array is rewritten as a whole.
    std::vector<RememberedCamera> cameras = ReadAll(store);
    // Identity alone decides: a known camera given with a new address returns here, and the
    // address kept first stays.
    for (const RememberedCamera& kept : cameras)
        if (kept.identity == camera.identity)
            return false;
    cameras.push_back(camera);
    store.beginWriteArray(kArray, static_cast<int>(cameras.size()));
    for (int i = 0; i < static_cast<int>(cameras.size()); ++i) {
        store.setArrayIndex(i);
        store.setValue(kIdentity, QString::fromStdString(cameras[i].identity));
        store.setValue(kAddress, QString::fromStdString(cameras[i].address));
    }
    store.endArray();
    // Writes the change to permanent storage now rather than at some later point.
    store.sync();
    return true;
}
