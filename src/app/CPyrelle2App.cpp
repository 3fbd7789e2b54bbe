#include "CPyrelle2App.h"

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "AppSettings.h"
#include "CaptureCommands.h"
#include "LinkPasswordStore.h"

#include <QSettings>

CPyrelle2App::CPyrelle2App() = default;

CPyrelle2App::~CPyrelle2App() = default;

bool CPyrelle2App::InitInstance(std::vector<std::uint32_t> startupCameras, bool startWorkers, const QString& recording)
{
    // The control classes, sockets, OLE and COM need no start-up here: Qt widgets are ready once
    // the application object exists and POSIX sockets need no library initialisation, so the
    // socket and OLE failure messages have no cause to be shown on this platform.
    SelectSettingsStore();
    SetLinkSettings(LoadUserLinkSettings());

    MainFrameOptions options;
    options.startupCameras = std::move(startupCameras);
    options.startWorkers = startWorkers;
    options.playAtStart = recording.isEmpty();
    options.cameraStore = [] { return std::make_unique<QSettings>(); };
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
