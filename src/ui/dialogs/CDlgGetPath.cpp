/*
 * Shows a tree of folders and fills it one level at a time. Expanding an unfilled item starts a
 * listing on a thread, and the answer returns through the event queue under a number that
 * listings_ maps to the waiting item. OnListed turns the answer into child items, each unfilled in
 * turn. Opening at an initial path uses the same route: opening_ holds the folders still to open,
 * and each answer takes the next step. Tree items and both containers are touched on the
 * user-interface thread only.
 */
#include "CDlgGetPath.h"

#include "MountTable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <thread>

namespace {

constexpr int kPathRole = Qt::UserRole;       // the folder; empty for the network root and notes
constexpr int kKindRole = Qt::UserRole + 1;   // ItemKind
constexpr int kStateRole = Qt::UserRole + 2;  // FillState

enum ItemKind { Folder = 0, NetworkRoot = 1, Note = 2 };
// An item moves forward only, from Unfilled through Listing to Filled. A listing that failed ends
// as Filled too, so expanding the item again does not repeat it.
enum FillState { Unfilled = 0, Listing = 1, Filled = 2 };

// Avoids a double slash below the root: "/" and "mnt" give "/mnt", while "/mnt" and "data" give
// "/mnt/data".
QString Joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The slash added to the folder makes whole names match: "/mnt/data" contains "/mnt/data/x" but
// not "/mnt/database". The root needs its own test, since "/" plus a slash would be "//", which no
// clean path starts with.
bool Contains(const QString& folder, const QString& path)
{
    return path == folder || folder == QStringLiteral("/") || path.startsWith(folder + QLatin1Char('/'));
}

// Where the desktop mounts its network locations for programs that only know paths.
QString GvfsFolder()
{
    // Only a session's own runtime folder: asking Qt for a missing one would make one up.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An empty result makes StartListing leave out the desktop's mounts.
    return runtime.isEmpty() ? QString() : Joined(runtime, QStringLiteral("gvfs"));
}

QStyle::StandardPixmap IconOf(MountPoint::Kind kind)
{
    switch (kind) {
    case MountPoint::Kind::Removable:
        return QStyle::SP_DriveFDIcon;
    case MountPoint::Kind::Remote:
        return QStyle::SP_DriveNetIcon;
    case MountPoint::Kind::Optical:
        return QStyle::SP_DriveCDIcon;
    case MountPoint::Kind::Fixed:
    case MountPoint::Kind::Ram:
        break;
    }
    return QStyle::SP_DriveHDIcon;
}

}  // namespace

CDlgGetPath::CDlgGetPath(QWidget* parent, Lister lister)
    : QDialog(parent), lister_(lister ? std::move(lister) : Lister(&ListSubfolders))
{
    setWindowTitle(QStringLiteral("Blar..."));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("Blar blar blar..."), this);
    label_->setProperty("controlId", kLabelId);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_);
    tree_ = new QTreeWidget(this);
    tree_->setProperty("controlId", kTreeId);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setDragEnabled(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setMinimumSize(320, 360);
    layout->addWidget(tree_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    // OK stays off until OnSelChanged sees an item with a path, so the network root cannot be
    // accepted.
    ok_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // itemExpanded comes for the operator's click and for expandItem in ContinueOpening alike, so
    // both fill items through the same handler.
    connect(tree_, &QTreeWidget::itemExpanded, this, &CDlgGetPath::OnItemExpanding);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &CDlgGetPath::OnSelChanged);
}

CDlgGetPath::~CDlgGetPath() = default;

// Only a to z count as lower case in the test. "DCIM" becomes "Dcim" and "MyData" stays as it is.
// The result is for display; paths must keep the name from disk, as case matters on many file
// systems.
QString CDlgGetPath::DisplayCase(const QString& name)
{
    for (QChar c : name)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return name;
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

// Accepts null, so callers can pass currentItem() directly. The network root and the notes never
// get a kPathRole value, which reads back as an empty string.
QString CDlgGetPath::ItemPath(const QTreeWidgetItem* item)
{
    return item == nullptr ? QString() : item->data(0, kPathRole).toString();
}

// Runs the set-up once, after the caller has set path; a second run would add all the roots again.
void CDlgGetPath::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

void CDlgGetPath::OnInitDialog()
{
    AddRoots();
    // The walk compares paths as text, so the form must match the tree's: "/mnt/data/" becomes
    // "/mnt/data" here.
    if (!path.isEmpty())
        OpenAlong(QDir::cleanPath(path));
}

// A null parent makes a top-level item. The new item has no children yet.
QTreeWidgetItem* CDlgGetPath::AddFolderItem(QTreeWidgetItem* parent, const QString& display, const QString& fullPath,
                                            const QIcon& icon, const QString& toolTip)
{
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, DisplayCase(display));
    item->setIcon(0, icon);
    item->setData(0, kPathRole, fullPath);
    item->setData(0, kKindRole, Folder);
    item->setData(0, kStateRole, Unfilled);
    item->setToolTip(0, toolTip.isEmpty() ? fullPath : toolTip);
    // Shows the expander although there are no children; without it the operator could not expand
    // the item, and expanding is what starts the listing.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void CDlgGetPath::AddRoots()
{
    const QString home = QDir::homePath();
    AddFolderItem(nullptr, QStringLiteral("Home"), home, style()->standardIcon(QStyle::SP_DirHomeIcon));
    const QStandardPaths::StandardLocation places[] = {
        QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
        QStandardPaths::MusicLocation,   QStandardPaths::PicturesLocation,  QStandardPaths::MoviesLocation};
    for (auto place : places) {
        const QString folder = QStandardPaths::writableLocation(place);
        // Qt can give the home folder for a place that is not set up, which would repeat the Home
        // item.
        if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(home))
            continue;
        // Existence is asked of the home file system only, which the program runs from.
        if (QFileInfo(folder).isDir())
            AddFolderItem(nullptr, QDir(folder).dirName(), QDir::cleanPath(folder),
                          style()->standardIcon(QStyle::SP_DirIcon));
    }
    for (const MountPoint& mount : ReadMountTable()) {
        if (mount.kind == MountPoint::Kind::Remote)
            continue;  // under Network
        const QString mountPath = QString::fromStdString(mount.path);
        // The root has no file name to show, so it gets a fixed text; "/media/usb" would show as
        // "usb".
        const QString display = mountPath == QStringLiteral("/") ? QStringLiteral("File System")
                                                                 : QFileInfo(mountPath).fileName();
        AddFolderItem(nullptr, display, mountPath, style()->standardIcon(IconOf(mount.kind)),
                      mountPath + QStringLiteral(" (") + QString::fromStdString(mount.source) + QLatin1Char(')'));
    }
    networkRoot = new QTreeWidgetItem(tree_);
    networkRoot->setText(0, QStringLiteral("Network Neighborhood"));
    networkRoot->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
    networkRoot->setData(0, kKindRole, NetworkRoot);
    networkRoot->setData(0, kStateRole, Unfilled);
    networkRoot->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// Only the first expansion fills an item and selects it; expanding it again later leaves the
// operator's selection where it is.
void CDlgGetPath::OnItemExpanding(QTreeWidgetItem* item)
{
    if (item->data(0, kStateRole).toInt() != Unfilled)
        return;
    // Moves the item to Listing at once, so collapsing and expanding it while the answer is
    // awaited starts no second listing.
    StartListing(item);
    if (tree_->currentItem() != item)
        tree_->setCurrentItem(item);
}

// The label shows the path with the names as on disk, which can differ in case from the item's
// text.
void CDlgGetPath::OnSelChanged()
{
    QTreeWidgetItem* item = tree_->currentItem();
    const QString folder = ItemPath(item);
    ok_->setEnabled(!folder.isEmpty());
    label_->setText(folder);
}

// Keeps one note per item: a later text replaces the earlier, so "Reading..." turns into "Not
// answering" on the same row.
void CDlgGetPath::SetNote(QTreeWidgetItem* item, const QString& text)
{
    QTreeWidgetItem* note = nullptr;
    for (int i = 0; i < item->childCount() && note == nullptr; ++i)
        if (item->child(i)->data(0, kKindRole).toInt() == Note)
            note = item->child(i);
    if (note == nullptr) {
        note = new QTreeWidgetItem(item);
        note->setData(0, kKindRole, Note);
        note->setFlags(Qt::NoItemFlags);  // never selected
    }
    note->setText(0, text);
}

// Lists the item's folder on a thread and returns at once. The thread and the timer carry the
// number, not the item, so an answer or a timeout that comes too late finds no entry and does
// nothing.
void CDlgGetPath::StartListing(QTreeWidgetItem* item)
{
    const int id = nextListing_++;
    listings_[id] = item;
    item->setData(0, kStateRole, Listing);
    SetNote(item, QStringLiteral("Reading..."));
    // What the thread needs is worked out here and copied into it, because tree items may be used
    // on the user-interface thread only.
    const bool network = item == networkRoot;
    const QString folder = ItemPath(item);
    const QString gvfs = GvfsFolder();
    // The lister is captured as a copy, so a listing that outlives the dialog does not reach into
    // it.
    listers_.Start("vexo-listing", [guard = QPointer<CDlgGetPath>(this), id, network, folder, gvfs,
                                    lister = lister_](std::stop_token) {
        Answer answer;
        if (network) {
            for (const MountPoint& mount : ReadMountTable()) {
                if (mount.kind != MountPoint::Kind::Remote)
                    continue;
                const QString mountPath = QString::fromStdString(mount.path);
                answer.children.push_back({QFileInfo(mountPath).fileName(), mountPath,
                                           QString::fromStdString(mount.source)});
            }
            if (!gvfs.isEmpty()) {
                // The status of this listing is not passed on: if the folder cannot be listed, the
                // network mounts found above are still shown.
                const FolderListing desktop = lister(gvfs.toStdString());
                for (const std::string& name : desktop.names) {
                    const QString text = QString::fromStdString(name);
                    answer.children.push_back({text, Joined(gvfs, text), {}});
                }
            }
        } else {
            const FolderListing listing = lister(folder.toStdString());
            answer.status = listing.status;
            for (const std::string& name : listing.names) {
                const QString text = QString::fromStdString(name);
                answer.children.push_back({text, Joined(folder, text), {}});
            }
        }
        // The guard is read on the user-interface thread only, where the dialog is destroyed. A
        // listing that hung past the program's end has nobody to answer.
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr)
            return;
        // Posted to the application rather than to the dialog, which may be gone by now; the
        // queued call then runs on the user-interface thread, where the guard can be tested.
        QMetaObject::invokeMethod(
            application, [guard, id, answer] {
                if (guard)
                    guard->OnListed(id, answer);
            },
            Qt::QueuedConnection);
    });
    // Tied to this dialog, so the timer does not fire once the dialog is destroyed. It only
    // changes the note: the listing goes on, and a later answer still fills the item.
    QTimer::singleShot(kSlowListingMs, this, [this, id] { OnListingSlow(id); });
}

void CDlgGetPath::OnListingSlow(int id)
{
    // An answered listing has left the map, so its timer changes nothing.
    const auto pending = listings_.find(id);
    if (pending != listings_.end())
        SetNote(pending->second, QStringLiteral("Not answering"));
}

// Takes a listing's answer. The number is removed from the map first, so each listing is answered
// once. After done() has cleared the map, an answer ends at the first test.
void CDlgGetPath::OnListed(int id, const Answer& answer)
{
    const auto pending = listings_.find(id);
    if (pending == listings_.end())
        return;
    QTreeWidgetItem* item = pending->second;
    listings_.erase(pending);
    item->setData(0, kStateRole, Filled);
    switch (answer.status) {
    case FolderListing::Status::Listed:
        break;
    // For this and the other failures the note stays as the item's only child and says what
    // happened.
    case FolderListing::Status::Unreadable:
        SetNote(item, QStringLiteral("Cannot be read"));
        break;
    case FolderListing::Status::Missing:
        SetNote(item, QStringLiteral("No longer there"));
        break;
    case FolderListing::Status::Failed:
        SetNote(item, QStringLiteral("Not answering"));
        break;
    }
    if (answer.status == FolderListing::Status::Listed) {
        delete item->takeChild(0);  // the "Reading..." note, the only child until now
        const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
        for (const Child& child : answer.children)
            AddFolderItem(item, child.name, child.fullPath, icon, child.toolTip);
        // With no subfolders the expander goes away, since there is nothing to open.
        if (answer.children.empty())
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    // Called after a failure too: the note matches no folder, so the walk to the initial path ends
    // here.
    ContinueOpening(item);
}

// Plans the way to a folder, then takes the first step. With the roots "/" and "/media/usb", the
// path "/media/usb/DCIM/100" starts at "/media/usb", the longer match, and opening_ becomes
// "/media/usb", "/media/usb/DCIM", "/media/usb/DCIM/100".
void CDlgGetPath::OpenAlong(const QString& folder)
{
    // The place that holds the folder most closely: a root of the tree or a network mount.
    QString best;
    bool viaNetwork = false;
    auto consider = [&](const QString& place, bool network) {
        // Longer must mean strictly longer, so of two equal places the first one in the tree is
        // kept. The network root has an empty path and is passed over.
        if (!place.isEmpty() && Contains(place, folder) && place.size() > best.size()) {
            best = place;
            viaNetwork = network;
        }
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        consider(ItemPath(tree_->topLevelItem(i)), false);
    // AddRoots leaves remote mounts out of the top level, so they are considered separately and
    // reached through the network root.
    for (const MountPoint& mount : ReadMountTable())
        if (mount.kind == MountPoint::Kind::Remote)
            consider(QString::fromStdString(mount.path), true);
    if (best.isEmpty())
        return;
    opening_.clear();
    if (viaNetwork)
        opening_.push_back(QString());  // the network root
    opening_.push_back(best);
    QString walked = best;
    const QString rest = folder.mid(best.size());
    // The rest can begin with a slash, as in "/DCIM/100"; skipping empty parts drops the piece
    // before it.
    for (const QString& component : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked = Joined(walked, component);
        opening_.push_back(walked);
    }
    ContinueOpening(nullptr);
}

// Takes one step of the walk: finds the next folder among the children of the item just filled, or
// among the roots when given null, then selects and expands it. The expansion starts a listing,
// and OnListed calls back here with the answer. If the operator has selected another item
// meanwhile, the walk does not go on.
void CDlgGetPath::ContinueOpening(QTreeWidgetItem* filled)
{
    if (opening_.empty())
        return;
    // Waiting for the listing of the item opened last: only its answer goes on.
    if (filled != nullptr && filled != tree_->currentItem())
        return;
    const QString target = opening_.front();
    QTreeWidgetItem* found = nullptr;
    const int count = filled != nullptr ? filled->childCount() : tree_->topLevelItemCount();
    auto childAt = [&](int i) { return filled != nullptr ? filled->child(i) : tree_->topLevelItem(i); };
    for (int i = 0; i < count && found == nullptr; ++i) {
        QTreeWidgetItem* child = childAt(i);
        // An empty target stands for the network root, which has no path to compare.
        if (target.isEmpty() ? child == networkRoot : ItemPath(child) == target)
            found = child;
    }
    // On a file system that ignores letter case the path may be written in another case.
    for (int i = 0; i < count && found == nullptr && !target.isEmpty(); ++i)
        if (ItemPath(childAt(i)).compare(target, Qt::CaseInsensitive) == 0)
            found = childAt(i);
    if (found == nullptr) {
        opening_.clear();  // the rest of the path does not exist: open as far as it does
        return;
    }
    opening_.erase(opening_.begin());
    // Must be the current item by the time its answer arrives, or the test above would stop the
    // walk.
    tree_->setCurrentItem(found);
    // A filled item starts no listing when expanded, so no answer would come to take the next
    // step; the walk then goes on directly.
    const bool alreadyFilled = found->data(0, kStateRole).toInt() == Filled;
    tree_->expandItem(found);
    if (opening_.empty())
        tree_->scrollToItem(found);
    else if (alreadyFilled)
        ContinueOpening(found);
}

// OK and Cancel both end here, so path changes on Cancel too, and a caller must look at the dialog
// result before using it. With no folder selected, path keeps its value.
void CDlgGetPath::done(int result)
{
    const QString chosen = ItemPath(tree_->currentItem());
    if (!chosen.isEmpty())
        path = chosen;
    listings_.clear();  // late answers find nothing to fill
    QDialog::done(result);
}
