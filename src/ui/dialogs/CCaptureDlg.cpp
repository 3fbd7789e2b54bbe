/*
 * Edits a set of public members through controls, and the members are written at two different
 * moments. The first show copies them into the controls. After that a chosen folder or a clicked
 * check box goes into its member at once, while the password and port wait for accept, which
 * checks the password length first. After Cancel the folders and flags may therefore differ from
 * what the caller put in, and only the dialog result tells whether they count.
 */
#include "CCaptureDlg.h"

#include "CDlgGetPath.h"
#include "LinkSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The default chooser. The dialog result decides, not the path: CDlgGetPath::done stores the
// selected folder on Cancel too.
std::optional<QString> BrowseWithFolderBrowser(QWidget* parent, const QString& initial)
{
    CDlgGetPath browser(parent);
    browser.path = initial;
    if (browser.exec() != QDialog::Accepted)
        return std::nullopt;
    return browser.path;
}

}  // namespace

// An empty chooser is replaced by the folder browser, so the Browse handlers can call chooser_
// without testing it.
CCaptureDlg::CCaptureDlg(QWidget* parent, FolderChooser chooser)
    : QDialog(parent), chooser_(chooser ? std::move(chooser) : FolderChooser(&BrowseWithFolderBrowser))
{
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);

    multicastBox_ = new QCheckBox(QStringLiteral("Use multicast"), this);
    multicastBox_->setProperty("controlId", kUseMulticastId);
    // clicked comes from the operator's use only, so the setChecked calls in OnInitDialog do not
    // run the handlers.
    connect(multicastBox_, &QCheckBox::clicked, this, &CCaptureDlg::OnUseMulticast);
    areaBox_ = new QCheckBox(QStringLiteral("Use area"), this);
    areaBox_->setProperty("controlId", kUseAreaId);
    connect(areaBox_, &QCheckBox::clicked, this, &CCaptureDlg::OnUseArea);
    layout->addWidget(multicastBox_);
    layout->addWidget(areaBox_);

    auto* grid = new QGridLayout;
    // Each folder row takes two grid rows, the prompt and the edit below it, so the second one
    // starts at row 2.
    snapshotEdit_ = AddFolderRow(grid, 0, "Choose a place to save your snapshot files", kSnapshotPathId,
                                 kBrowseSnapshotId, &CCaptureDlg::OnBrowseSnapshotPath);
    videoEdit_ = AddFolderRow(grid, 2, "Choose a place to save your captured video", kVideoPathId, kBrowseVideoId,
                              &CCaptureDlg::OnBrowseVideoPath);
    layout->addLayout(grid);

    auto* link = new QGroupBox(QStringLiteral("Camera link"), this);
    auto* form = new QFormLayout(link);
    passwordEdit_ = new QLineEdit(link);
    passwordEdit_->setObjectName(QStringLiteral("linkPassword"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    // This limit counts UTF-16 units, not bytes: an "é" is one here but two bytes in UTF-8. accept
    // therefore checks the length again.
    passwordEdit_->setMaxLength(static_cast<int>(LinkSettings::kMaxPasswordLength));
    form->addRow(QStringLiteral("Login password:"), passwordEdit_);
    portBox_ = new QSpinBox(link);
    portBox_->setObjectName(QStringLiteral("rtspPort"));
    portBox_->setRange(1, 65535);
    form->addRow(QStringLiteral("RTSP port:"), portBox_);
    layout->addWidget(link);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCaptureDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QLineEdit* CCaptureDlg::AddFolderRow(QGridLayout* grid, int row, const char* prompt, int editId, int buttonId,
                                     void (CCaptureDlg::*browse)())
{
    grid->addWidget(new QLabel(QString::fromLatin1(prompt), this), row, 0, 1, 2);
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setProperty("controlId", editId);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    auto* button = new QPushButton(QStringLiteral("Browse..."), this);
    button->setProperty("controlId", buttonId);
    // An auto-default button takes Enter while it has the focus; without this, Enter on Browse
    // would open the chooser instead of confirming with OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, browse);
    grid->addWidget(edit, row + 1, 0);
    grid->addWidget(button, row + 1, 1);
    return edit;
}

// Filling waits for the first show because the caller sets the members after construction. The
// flag keeps a later show from overwriting what is in the controls.
void CCaptureDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

void CCaptureDlg::OnInitDialog()
{
    snapshotEdit_->setText(snapshotPath);
    videoEdit_->setText(videoPath);
    multicastBox_->setChecked(useMulticast);
    areaBox_->setChecked(useArea);
    passwordEdit_->setText(QString::fromStdString(linkPassword));
    // The spin box clamps to its range: a rtspPort of 0 shows as 1, and OK then stores 1.
    portBox_->setValue(rtspPort);
}

void CCaptureDlg::OnBrowseVideoPath()
{
    // No value means cancelled, and then both the member and the edit keep the old folder.
    if (const auto chosen = chooser_(this, videoPath)) {
        videoPath = *chosen;
        videoEdit_->setText(videoPath);
    }
}

void CCaptureDlg::OnBrowseSnapshotPath()
{
    if (const auto chosen = chooser_(this, snapshotPath)) {
        snapshotPath = *chosen;
        snapshotEdit_->setText(snapshotPath);
    }
}

void CCaptureDlg::OnUseMulticast()
{
    useMulticast = multicastBox_->isChecked();
}

void CCaptureDlg::OnUseArea()
{
    useArea = areaBox_->isChecked();
}

void CCaptureDlg::accept()
{
    const QByteArray password = passwordEdit_->text().toUtf8();
    if (static_cast<std::size_t>(password.size()) > LinkSettings::kMaxPasswordLength) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The login password is too long: at most %1 bytes are sent.")
                                 .arg(LinkSettings::kMaxPasswordLength));
        passwordEdit_->setFocus();
        // Returning without the base call keeps the dialog open, with linkPassword and rtspPort
        // both unchanged.
        return;
    }
    linkPassword = password.toStdString();
    rtspPort = portBox_->value();
    QDialog::accept();
}
