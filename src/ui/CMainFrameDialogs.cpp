// The Options dialogs of the main window: Settings, Image Description and Text Comments.

#include "CMainFrame.h"

#include "CCaptureDlg.h"
#include "CImageDescription.h"
#include "CTextComments.h"
#include "CVMR_Capture.h"
#include "CameraTextComments.h"
#include "DialogText.h"
#include "LinkCameraWriter.h"
#include "LinkPasswordStore.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The wait cursor while the window waits for a camera.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

ICameraTexts& CMainFrame::CameraTexts()
{
    return cameraTexts_ != nullptr ? *cameraTexts_ : static_cast<ICameraTexts&>(*cameraWriter_);
}

void CMainFrame::SetSettingsAccess(std::function<ApplicationFolders()> read,
                                   std::function<void(const ApplicationFolders&)> write)
{
    readSettings_ = std::move(read);
    writeSettings_ = std::move(write);
}

void CMainFrame::OnSettings()
{
    const ApplicationFolders folders = readSettings_ ? readSettings_() : ApplicationFolders{};
    const LinkSettings link = CurrentLinkSettings();
    CCaptureDlg dialog(this);
    dialog.videoPath = folders.videoPath;
    dialog.snapshotPath = folders.snapshotPath;
    dialog.useArea = folders.useArea;
    dialog.useMulticast = useMulticast;
    dialog.linkPassword = link.password;
    dialog.rtspPort = link.rtspPort;
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (writeSettings_)
        writeSettings_({dialog.snapshotPath, dialog.videoPath, dialog.useArea});
    useMulticast = dialog.useMulticast;
    if (dialog.linkPassword == link.password && dialog.rtspPort == link.rtspPort)
        return;
    LinkSettings changed = link;
    changed.password = dialog.linkPassword;
    changed.rtspPort = dialog.rtspPort;
    capture_->SetRtspPort(static_cast<std::uint16_t>(changed.rtspPort));
    if (!SaveUserLinkSettings(changed))
        QMessageBox::warning(this, QStringLiteral("Settings"),
                             QStringLiteral("The login password could not be saved; it is used until the "
                                            "program ends."));
}

void CMainFrame::OnImageDescription()
{
    CDevice* device = currentDevice();
    QString text;
    if (device != nullptr) {
        WaitCursor wait;
        text = DialogText::FromCamera(CameraTexts().ReadTextResource(CameraTextPath::Description).value_or(""));
    }
    for (;;) {
        CImageDescription dialog(this);
        dialog.descriptionText = text;
        if (dialog.exec() != QDialog::Accepted || device == nullptr)
            return;
        text = dialog.descriptionText;
        if (device != currentDevice()) {
            QMessageBox::warning(this, dialog.windowTitle(),
                                 QStringLiteral("The camera is no longer selected: nothing was written."));
            return;
        }
        bool written = false;
        {
            WaitCursor wait;
            written = CameraTexts().WriteWideTextResource(CameraTextPath::Description, DialogText::ToCamera(text));
        }
        if (written)
            return;
        QMessageBox::warning(this, dialog.windowTitle(),
                             QStringLiteral("The camera did not take the image description."));
    }
}

void CMainFrame::OnTextComments()
{
    CDevice* device = currentDevice();
    QStringList labels;
    QStringList values;
    if (device != nullptr) {
        WaitCursor wait;
        for (const TextComment& comment : ReadTextComments(CameraTexts())) {
            labels << DialogText::FromCamera(comment.label);
            values << DialogText::FromCamera(comment.value);
        }
    }
    for (;;) {
        CTextComments dialog(this);
        dialog.labels = labels;
        dialog.values = values;
        if (dialog.exec() != QDialog::Accepted || device == nullptr)
            return;
        labels = dialog.labels;
        values = dialog.values;
        if (device != currentDevice()) {
            QMessageBox::warning(this, dialog.windowTitle(),
                                 QStringLiteral("The camera is no longer selected: nothing was written."));
            return;
        }
        std::vector<TextComment> comments;
        for (int i = 0; i < labels.size(); ++i)
            comments.push_back({DialogText::ToCamera(labels.at(i)), DialogText::ToCamera(values.at(i))});
        std::vector<std::size_t> refused;
        {
            WaitCursor wait;
            refused = WriteTextComments(CameraTexts(), comments);
        }
        if (refused.empty())
            return;
        QStringList which;
        for (std::size_t index : refused)
            which << labels.at(static_cast<int>(index));
        QMessageBox::warning(this, dialog.windowTitle(),
                             QStringLiteral("The camera did not take these comments: %1").arg(which.join(", ")));
    }
}
