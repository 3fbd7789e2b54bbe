#include "CPyrelle2App.h"

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "AppSettings.h"
#include "CaptureCommands.h"
#include "CommandLine.h"
#include "SavedWall.h"
#include "LinkPasswordStore.h"

#include <QSettings>

#include <algorithm>
#include <optional>

CPyrelle2App::CPyrelle2App() = default;

CPyrelle2App::~CPyrelle2App() = default;

namespace {

// The wall to start with: the one given, else the one kept from the last run; none without either.
std::optional<SavedWall> WallAtStart(const QStringList& given)
{
    if (given.isEmpty()) {
        QSettings store;
        return ReadSavedWall(store);
    }
    SavedWall wall;
    for (const QString& entry : given)
        wall.tiles.push_back(entry.toStdString());
    return wall;
}

}  // namespace

bool CPyrelle2App::InitInstance(std::vector<std::uint32_t> startupCameras, bool startWorkers, const QString& recording,
                                const QStringList& wallGiven)
{
    // The control classes, sockets, OLE and COM need no start-up here: Qt widgets are ready once
    // the application object exists and POSIX sockets need no library initialisation, so the
    // socket and OLE failure messages have no cause to be shown on this platform.
    SelectSettingsStore();
    SetLinkSettings(LoadUserLinkSettings());

    const std::optional<SavedWall> wall = WallAtStart(wallGiven);
    const bool wallShown = wall && wall->shown;
    MainFrameOptions options;
    if (wallShown)
        for (const std::string& tile : wall->tiles)  // the wall's network cameras are listed as given
            if (const std::optional<std::uint32_t> address = ParseIPv4(QString::fromStdString(tile));
                address && std::find(startupCameras.begin(), startupCameras.end(), *address) == startupCameras.end())
                startupCameras.push_back(*address);
    options.startupCameras = std::move(startupCameras);
    options.startWorkers = startWorkers;
    options.playAtStart = recording.isEmpty() && !wallShown;
    options.cameraStore = [] { return std::make_unique<QSettings>(); };
    options.wallStore = [] { return std::make_unique<QSettings>(); };
    mainWindow_ = std::make_unique<CMainFrame>(std::move(options));
    mainWindow_->SetAboutHandler([this] { OnAppAbout(); });
    mainWindow_->SetUseAreaSource([this] { return useArea; });
    mainWindow_->SetSettingsAccess([this] { return ApplicationFolders{snapshotPath, videoPath, useArea}; },
                                   [this](const ApplicationFolders& folders) {
                                       snapshotPath = folders.snapshotPath;
                                       videoPath = folders.videoPath;
                                       useArea = folders.useArea;
                                   });
    mainWindow_->SetCaptureFolderSource([this] {
        const FolderDefaults desktop = FolderDefaults::FromDesktop();
        return CaptureFolders{snapshotPath.toStdString(), videoPath.toStdString(),
                              desktop.pictures.value_or(QString()).toStdString(),
                              desktop.videos.value_or(QString()).toStdString()};
    });

    // Read after the window exists and before the first selection, which arrives as a posted
    // message once the event loop runs.
    QSettings store;
    const AppSettings settings = ReadAppSettings(store, FolderDefaults::FromDesktop());
    snapshotPath = settings.snapshotPath;
    videoPath = settings.videoPath;
    useArea = settings.useArea;

    if (wall)
        mainWindow_->StartWall(*wall);
    mainWindow_->show();
    mainWindow_->repaint();
    if (!recording.isEmpty())
        mainWindow_->OpenRecording(recording);
    return true;
}

int CPyrelle2App::ExitInstance()
{
    mainWindow_.reset();
    QSettings store;
    WriteAppSettings(store, AppSettings{snapshotPath, videoPath, useArea});
    return 0;
}

void CPyrelle2App::OnAppAbout()
{
    CAboutDlg about(mainWindow_.get());
    about.exec();
}
