#pragma once

#include "AppSettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CMainFrame;

// The process-wide owner of the settings and creator of the main window.
class CPyrelle2App {
public:
    CPyrelle2App();
    ~CPyrelle2App();

    // Start-up: creates and shows the main window, reads the settings. False ends the program.
    // recording: a file opened at start, which wins over playing the first camera.
    // wall: the camera wall's tiles (addresses or capture devices), which win over playing the
    // first camera and over the wall kept from the last run (restored when none is given).
    bool InitInstance(std::vector<std::uint32_t> startupCameras, bool startWorkers = true,
                      const QString& recording = QString(), const QStringList& wall = {});
    // Shutdown: destroys the main window (stopping its workers and playback), writes the settings.
    int ExitInstance();
    // Command 57664: the About dialog, modal.
    void OnAppAbout();

    CMainFrame* mainWindow() const { return mainWindow_.get(); }

    QString videoPath;
    QString snapshotPath;
    bool useArea = false;

private:
    std::unique_ptr<CMainFrame> mainWindow_;
};
