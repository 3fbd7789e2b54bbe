#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;

// "Settings": the snapshot and recording folders, multicast reception and the measurement-area
// overlay, and the camera link's login password and RTSP port. The members are written by the
// Browse buttons and the check boxes as the operator uses them; the caller copies them in before
// the dialog is shown and back only after OK. The folder edits are read-only: folders change
// only through Browse.
//
// Threading: user-interface thread only.
class CCaptureDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kUseMulticastId = 1019;
    static constexpr int kUseAreaId = 1020;
    static constexpr int kSnapshotPathId = 1006;
    static constexpr int kBrowseSnapshotId = 1011;
    static constexpr int kVideoPathId = 1003;
    static constexpr int kBrowseVideoId = 1005;

    // Asks for a folder starting at the given one; none when the operator cancelled.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString& initial)>;

    explicit CCaptureDlg(QWidget* parent = nullptr, FolderChooser chooser = {});

    // Puts the members into the controls; runs when the dialog is first shown.
    void OnInitDialog();

    QString snapshotPath;
    QString videoPath;
    bool useMulticast = false;
    bool useArea = false;
    // The link's login password (at most what the login's length byte carries) and RTSP port.
    std::string linkPassword;
    int rtspPort = 554;

    void OnBrowseVideoPath();
    void OnBrowseSnapshotPath();
    void OnUseMulticast();
    void OnUseArea();

    QLineEdit* snapshotEdit() const { return snapshotEdit_; }
    QLineEdit* videoEdit() const { return videoEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QSpinBox* portBox() const { return portBox_; }

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    // OK: the link fields are checked and taken; a password too long for the login stays open
    // with a message.
    void accept() override;

private:
    QLineEdit* AddFolderRow(QGridLayout* grid, int row, const char* prompt, int editId, int buttonId,
                            void (CCaptureDlg::*browse)());

    FolderChooser chooser_;
    QCheckBox* multicastBox_;
    QCheckBox* areaBox_;
    QLineEdit* snapshotEdit_ = nullptr;
    QLineEdit* videoEdit_ = nullptr;
    QLineEdit* passwordEdit_;
    QSpinBox* portBox_;
    bool initialised_ = false;
};
