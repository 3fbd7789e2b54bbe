// The Options dialogs of the main window: Settings, Image Description and Text Comments.

#include "CMainFrame.h"

#include "CCaptureDlg.h"
#include "CImageDescription.h"
#include "CTextComments.h"
#include "CVMR_Capture.h"
#include "CameraTextComments.h"
#include "DialogText.h"
#include "SessionCameraAccess.h"
#include "LinkPasswordStore.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <optional>

// The choice is made afresh on each call, so an object set through SetCameraTexts serves the next
// exchange. The cast gives both arms of the conditional the same type.
ICameraTexts& CMainFrame::CameraTexts()
{
    return cameraTexts_ != nullptr ? *cameraTexts_ : static_cast<ICameraTexts&>(session().cameraAccess());
}

// Either function may be empty. OnSettings then shows default folders, or leaves the folder
// choices unwritten.
void CMainFrame::SetSettingsAccess(std::function<ApplicationFolders()> read,
                                   std::function<void(const ApplicationFolders&)> write)
{
    readSettings_ = std::move(read);
    writeSettings_ = std::move(write);
}

// Works on copies of the settings, so cancelling changes nothing. On acceptance the folders and
// multicast are taken over first, and the link settings only if the password or port differs.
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
    // The values are matched by position, so their order must follow the members of
    // ApplicationFolders.
    if (writeSettings_)
        writeSettings_({dialog.snapshotPath, dialog.videoPath, dialog.useArea});
    // Must come before the early return below, or a changed multicast choice would be lost
    // whenever the link settings stay the same.
    useMulticast = dialog.useMulticast;
    if (dialog.linkPassword == link.password && dialog.rtspPort == link.rtspPort)
        return;
    // Starting from the settings read earlier carries over whatever the dialog doesn't edit.
    LinkSettings changed = link;
    changed.password = dialog.linkPassword;
    changed.rtspPort = dialog.rtspPort;
    // Done before saving, so the session gets the port even when the save fails. The cast keeps 16
    // bits, so the port has to lie within 0 to 65535.
    session().capture().SetRtspPort(static_cast<std::uint16_t>(changed.rtspPort));
    if (!SaveUserLinkSettings(changed))
        QMessageBox::warning(this, QStringLiteral("Settings"),
                             QStringLiteral("The login password could not be saved; it is used until the "
                                            "program ends."));
}

void CMainFrame::OnImageDescription()
{
    // The camera's texts are read and written on the camera session's worker; the dialog opens,
    // and the write's verdict is told, when the answer comes. The wait cursor shows meanwhile.
    CDevice* device = CurrentCamera();
    // Without a camera the dialog still opens, empty, and the null device makes accepting it write
    // nothing.
    if (device == nullptr) {
        ShowImageDescription(nullptr, QString());
        return;
    }
    // Shared by both callbacks because this method may return before they run: the first fills it,
    // the second reads it.
    auto text = std::make_shared<std::optional<std::string>>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CameraTexts().Exchange(
        [text](ICameraTexts& camera) { *text = camera.ReadTextResource(CameraTextPath::Description); },
        [this, device, text] {
            // Override cursors stack, so each set needs one restore. It comes before the modal
            // dialog, which would otherwise show the wait cursor.
            QApplication::restoreOverrideCursor();
            // A read that gave no value appears as an empty description.
            ShowImageDescription(device, DialogText::FromCamera(text->value_or("")));
        });
}

void CMainFrame::ShowImageDescription(CDevice* device, const QString& shown)
{
    CImageDescription dialog(this);
    dialog.descriptionText = shown;
    if (dialog.exec() != QDialog::Accepted || device == nullptr)
        return;
    const QString text = dialog.descriptionText;
    const QString title = dialog.windowTitle();
    // exec() runs its own event loop, so the selection can change while the dialog is open. The
    // pointer is only compared here, not dereferenced.
    if (device != CurrentCamera()) {
        QMessageBox::warning(this, title, QStringLiteral("The camera is no longer selected: nothing was written."));
        return;
    }
    // Starts as false, so only a write that reports success counts as one.
    auto written = std::make_shared<bool>(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The text is converted while the callback is being built, so the write works on its own copy.
    CameraTexts().Exchange(
        [written, camera = DialogText::ToCamera(text)](ICameraTexts& texts) {
            *written = texts.WriteWideTextResource(CameraTextPath::Description, camera);
        },
        [this, device, text, title, written] {
            QApplication::restoreOverrideCursor();
            if (*written)
                return;
            QMessageBox::warning(this, title, QStringLiteral("The camera did not take the image description."));
            // Reopens with the user's text rather than the camera's, so a refused edit isn't lost
            // and can be retried.
            ShowImageDescription(device, text);
        });
}

void CMainFrame::OnTextComments()
{
    CDevice* device = CurrentCamera();
    if (device == nullptr) {
        ShowTextComments(nullptr, {}, {});
        return;
    }
    auto comments = std::make_shared<std::vector<TextComment>>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CameraTexts().Exchange([comments](ICameraTexts& camera) { *comments = ReadTextComments(camera); },
                           [this, device, comments] {
                               QApplication::restoreOverrideCursor();
                               // Parallel lists: index i in both belongs to one comment. The pairs
                               // (A, 1) and (B, 2) become labels A, B and values 1, 2.
                               QStringList labels;
                               QStringList values;
                               for (const TextComment& comment : *comments) {
                                   labels << DialogText::FromCamera(comment.label);
                                   values << DialogText::FromCamera(comment.value);
                               }
                               ShowTextComments(device, labels, values);
                           });
}

void CMainFrame::ShowTextComments(CDevice* device, const QStringList& shownLabels, const QStringList& shownValues)
{
    CTextComments dialog(this);
    dialog.labels = shownLabels;
    dialog.values = shownValues;
    if (dialog.exec() != QDialog::Accepted || device == nullptr)
        return;
    const QStringList labels = dialog.labels;
    const QStringList values = dialog.values;
    const QString title = dialog.windowTitle();
    if (device != CurrentCamera()) {
        QMessageBox::warning(this, title, QStringLiteral("The camera is no longer selected: nothing was written."));
        return;
    }
    std::vector<TextComment> comments;
    // The labels set the count, so the dialog must return at least as many values.
    for (int i = 0; i < labels.size(); ++i)
        comments.push_back({DialogText::ToCamera(labels.at(i)), DialogText::ToCamera(values.at(i))});
    // Holds positions in comments, which match those in labels because the loop above keeps their
    // order. With labels Site and Lens, a refused index of 1 names Lens in the warning.
    auto refused = std::make_shared<std::vector<std::size_t>>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CameraTexts().Exchange(
        [refused, comments](ICameraTexts& camera) { *refused = WriteTextComments(camera, comments); },
        [this, device, labels, values, title, refused] {
            QApplication::restoreOverrideCursor();
            if (refused->empty())
                return;
            QStringList which;
            for (std::size_t index : *refused)
                which << labels.at(static_cast<int>(index));
            QMessageBox::warning(this, title, QStringLiteral("The camera did not take these comments: %1").arg(which.join(", ")));
            // The whole list comes back, not just the refused entries, so accepting again rewrites
            // every comment.
            ShowTextComments(device, labels, values);
        });
}
