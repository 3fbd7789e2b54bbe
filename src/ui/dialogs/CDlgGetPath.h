#pragma once

#include "FolderListing.h"
#include "WorkerThread.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The folder browser: a tree of the places a desktop user picks folders from (home, the XDG
// folders, the mounted file systems and removable media, and under "Network Neighborhood" the
// network file systems and the desktop's GVfs mounts), filled lazily as the operator expands it:
// an item is listed and selected on its first expansion only. `path` is
// the folder it opens at and, after OK, the folder chosen. Items show names in display case
// (a name in capitals only, such as DATA, as Data) while paths use the names as found on disk.
//
// Folders are listed on threads of their own: an unreadable folder, a vanished medium or a hung
// network mount is shown as such in the tree and never holds up the dialog.
//
// Threading: user-interface thread; the listings run on detached threads and post their answer
// back, and an answer that comes after the dialog has gone is dropped.
class CDlgGetPath : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTreeId = 1001;
    static constexpr int kLabelId = 1016;
    // A listing without an answer after this long is shown as not answering.
    static constexpr int kSlowListingMs = 2000;

    using Lister = std::function<FolderListing(const std::string& path)>;

    explicit CDlgGetPath(QWidget* parent = nullptr, Lister lister = {});
    ~CDlgGetPath() override;

    QString path;

    // A name with no lower-case letter a to z in lower case with its first character in upper
    // case; any other name unchanged.
    static QString DisplayCase(const QString& name);
    // The folder an item stands for; empty for the network root and for notes in the tree.
    static QString ItemPath(const QTreeWidgetItem* item);

    QTreeWidget* tree() const { return tree_; }
    QLabel* label() const { return label_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    struct Child {
        QString name;      // as found on disk
        QString fullPath;  // the folder
        QString toolTip;
    };
    struct Answer {
        FolderListing::Status status = FolderListing::Status::Listed;
        std::vector<Child> children;
    };

    void OnInitDialog();
    void AddRoots();
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& display, const QString& fullPath,
                                   const QIcon& icon, const QString& toolTip = {});
    void OnItemExpanding(QTreeWidgetItem* item);
    void OnSelChanged();
    void StartListing(QTreeWidgetItem* item);
    void OnListed(int id, const Answer& answer);
    void OnListingSlow(int id);
    void SetNote(QTreeWidgetItem* item, const QString& text);
    void OpenAlong(const QString& folder);
    void ContinueOpening(QTreeWidgetItem* filled);

    Lister lister_;
    QTreeWidget* tree_;
    QLabel* label_;
    QPushButton* ok_;
    QTreeWidgetItem* networkRoot = nullptr;
    bool initialised_ = false;
    int nextListing_ = 0;
    std::map<int, QTreeWidgetItem*> listings_;
    // The folders still to open, in order, on the way to the initial path.
    std::vector<QString> opening_;
    // The listings under way. A listing of a network folder may hang in the kernel and cannot be
    // asked to stop: the dialog waits for none when it goes (it answers nobody then).
    WorkerGroup listers_{std::chrono::milliseconds(0)};
};
