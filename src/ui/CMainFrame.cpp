/*
 * Builds the main window and routes its commands. Menu entries and tool bar buttons carry a
 * command id and end in OnCmdMsg, which selects a camera for a device id and otherwise runs the
 * entry in handlers_. Handlers ask for session() when they run rather than keeping a reference, so
 * they act on the camera focused at that moment. When the wall's focus moves, OnWallFocusMoved
 * points view_ and the controls that hold a view or a capture at the new tile. While a recording
 * is open, camera commands are disabled and swallowed. Construction order matters, since later
 * steps use the objects made by earlier ones.
 */
#include "CMainFrame.h"

#include "CAddDeviceDlg.h"
#include "CChildView.h"
#include "CVMR_Capture.h"
#include "CameraCommands.h"
#include "CameraKeys.h"
#include "CaptureCommands.h"
#include "CommandIds.h"
#include "ControlPlaces.h"
#include "DeviceRefresh.h"
#include "DevicesMenu.h"
#include "FormatBar.h"
#include "FrameRateControl.h"
#include "FrameServices.h"
#include "HoverPrompts.h"
#include "KeyPreFilter.h"
#include "LockIndicators.h"
#include "MenuBarRelease.h"
#include "MessageStatusBar.h"
#include "PlaybackController.h"
#include "SessionCameraAccess.h"
#include "StringTable.h"
#include "ThermalControls.h"
#include "MeasurementControls.h"
#include "RecordingTools.h"
#include "ReplayControls.h"
#include "CameraIdentity.h"
#include "CDevice.h"
#include "CameraWall.h"
#include "SavedWall.h"
#include "TilePorts.h"
#include "WallTile.h"
#include "ToolBarButtons.h"
#include "ToolIcons.h"
#include "UiLog.h"
#include "ViewSizer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <QActionGroup>
#include <QToolButton>

namespace {

// Tool bar 128, in order; the window inserts the group separators itself.
constexpr std::uint32_t kToolBarButtons[] = {
    CommandId::Play,      CommandId::Stop,      CommandId::Snapshot,     CommandId::StartCapture,
    CommandId::StopCapture, CommandId::About,   CommandId::FocusNear,    CommandId::AutoFocus,
    CommandId::FocusFar,  CommandId::AdjustToggle, CommandId::Freeze,    CommandId::SaveImageInCamera,
};

// Indices, counted in the bar at the moment of each insertion, before which a separator goes.
constexpr int kSeparatorsBefore[] = {9, 6, 2};

}  // namespace

CMainFrame::CMainFrame(Options options)
{
    // Creation sequence. Qt creates every control or throws; there is no partial creation to
    // report, so the window always comes up.
    frameServices_ = std::make_shared<FrameServices>(this);
    // View, menus and bars come first because CreateSession hands the view, the Devices menu, the
    // format bar and the tool bar's actions to the session.
    CreateView();
    CreateMenus();
    CreateToolBar();
    CreateFormatBar();
    CreateStatusBar();
    setWindowIcon(ToolIcons::Application());

    // The thermal, measurement and replay controls that follow take references into the session's
    // capture object, so the session has to exist before them.
    CreateSession(std::move(options));
    CreateThermalControls();
    CreateMeasurementControls();
    CreateReplayControls();
    CreateWallCommands();
    // Runs after the thermal controls are made, since it walks thermal_->Actions() to give each of
    // them a handler.
    InstallCommandHandlers();
    ConnectFocusButtons();
    // Disables commands without a handler, so it has to follow the steps that fill handlers_; run
    // earlier, it would grey out commands that are about to be served.
    UpdateCommandStates();
    player_->Start();

    formatBar_->EnableBox(FormatBox::VideoFormat, false);
    formatBar_->EnableBox(FormatBox::FrameRate, false);
    Action(CommandId::StartCapture)->setVisible(false);
    Action(CommandId::StopCapture)->setVisible(false);
    // The indices run from high to low, so an insertion does not shift the positions still to
    // come. With twelve buttons, 9 puts a separator before AdjustToggle, 6 before FocusNear and 2
    // before Snapshot, which gives groups of two, four, three and three. Hidden actions count as
    // well, so hiding the capture buttons above changes nothing here.
    for (int index : kSeparatorsBefore)
        toolBar_->insertSeparator(toolBar_->actions().at(index));
    setWindowTitle(QString::fromUtf8(StringTable::kWindowTitle));
    formatBar_->SelectIndex(FormatBox::TemperatureFormat, 0);
    formatBar_->EnableBox(FormatBox::TemperatureFormat, false);
    // Connected after the initial selection above, so that setting up the boxes cannot reach the
    // session as a choice of format.
    ConnectFormatBar();

    keyFilter_ = new KeyPreFilter(this, this, [this] { return CurrentCamera() != nullptr; });
    // Installed on the application object, so the filter sees key events before the widget they
    // are meant for, whichever widget that is.
    qApp->installEventFilter(keyFilter_);
    // The view is passed as a function because view_ changes when the wall's focus moves; a stored
    // pointer would go on naming the first tile's view.
    new MenuBarRelease(menuBar(), [this]() -> QWidget* { return view_; }, [this] { return CurrentCamera() != nullptr; });
    new HoverPrompts(this);
    StartPlaybackTicks();
    new ControlPlaces(this);
}

CMainFrame::~CMainFrame()
{
    // Before the capture object and the view it reaches go.
    delete recordingTools_;
    // The recording tools were built on *replay_, so they are deleted before it.
    recordingTools_ = nullptr;
    delete replay_;
    // Cleared because the view painter, OnCmdMsg and UpdateCommandStates test replay_ and may
    // still be called while the rest is taken down.
    replay_ = nullptr;
    delete measurement_;
    measurement_ = nullptr;
    player_->Quit();
    // The bars outlive the objects their signals reach: they go with the base class.
    formatBar_->disconnect(this);
    // The filter's condition calls CurrentCamera, which reads player_. Members are destroyed
    // before the base class deletes the window's children, so the filter is taken off while
    // player_ still exists.
    qApp->removeEventFilter(keyFilter_);
}

void CMainFrame::CreateView()
{
    // The view area is the camera wall's: the single view is its focused tile alone.
    wall_ = new CameraWall(this);
    view_ = wall_->FirstView();
    view_->setProperty("controlId", kViewId);
    view_->setMinimumSize(160, 120);
    setCentralWidget(wall_->Area());
}

void CMainFrame::CreateSession(Options options)
{
    // The buttons are looked up by id through Action, which answers null for an id that has no
    // action.
    toolBarButtons_ = std::make_unique<ToolBarButtons>([this](std::uint32_t id) { return Action(id); });
    sizer_ = std::make_unique<ViewSizer>(this, view_);
    TilePorts& firstPorts = wall_->MakeFirstPorts(
        {*frameServices_, *formatBar_, *toolBarButtons_, *sizer_, [this](const std::string& text, const std::string& toolTip) {
             recordingIndicator_->setText(QString::fromStdString(text));
             recordingIndicator_->setToolTip(QString::fromStdString(toolTip));
         }});
    CameraSessionPorts cameraPorts = firstPorts.Ports(view_);
    // Copied out first, because options is moved into the player session below while the wall's
    // hooks still need the store.
    auto wallStore = options.wallStore;
    CameraSessionSources settings;
    // These settings are functions, so a change takes effect the next time the session asks. The
    // folder source arrives through SetCaptureFolderSource and must be in place before it is asked
    // for: calling an empty std::function throws.
    settings.useArea = [this] { return useArea_(); };
    settings.useMulticast = [this] { return useMulticast; };
    settings.folders = [this] { return captureFolders_(); };
    player_ = std::make_unique<PlayerSession>(
        PlayerSessionPorts{devicesMenu_, frameServices_,
                           [this](bool playbackStopped) { OnCurrentDeviceRemoved(playbackStopped); }},
        std::move(cameraPorts), std::move(settings), std::move(options));
    CameraWall::Hooks hooks;
    // Builds the wall's list of cameras from the Devices popup at the time of the call, so it
    // follows the popup's present entries. Separators and commands whose id does not select a
    // device are left out.
    hooks.deviceEntries = [this] {
        std::vector<std::pair<std::uint32_t, QString>> entries;
        for (QAction* action : devicesPopup_->actions()) {
            const std::uint32_t id = action->property("commandId").toUInt();
            if (!action->isSeparator() && DeviceRefresh::IsSelectableId(id))
                entries.emplace_back(id, action->text());
        }
        return entries;
    };
    hooks.focusMoved = [this] { OnWallFocusMoved(); };
    hooks.store = std::move(wallStore);
    hooks.viewMade = [this](CChildView& view) { SetViewPainter(view); };
    wall_->Attach(*player_, std::move(hooks));
    // The first view was made in CreateView, before the viewMade hook existed, so it gets its
    // painter here.
    SetViewPainter(*view_);
}

// Gives a view a painter that decides at each paint what to draw, so opening a recording or giving
// a tile another session needs no new painter. The lambda keeps the view's address, not view_,
// because it must go on painting its own tile after the focus has moved.
void CMainFrame::SetViewPainter(CChildView& view)
{
    view.SetBackgroundPainter([this, shown = &view](QPainter& painter) {
        // A recording shown is painted by its own sink; a camera's by its video object.
        if (replay_ && replay_->IsOpen() && shown == view_)
            return shown->Renderer() &&
                   Succeeded(shown->Renderer()->Paint(painter, QRect(QPoint(0, 0), shown->ClientSize())));
        // Looked up at each paint because a tile may have no session; the painter then answers
        // false, as it does when painting fails.
        CameraSession* camera = wall_->SessionOf(shown);
        return camera != nullptr && Succeeded(camera->capture().PaintVideo(shown, painter));
    });
}

// The wall calls this through the focusMoved hook. view_ is replaced first, since the steps below
// hand it on; a control left out here would keep working on the tile that lost the focus.
void CMainFrame::OnWallFocusMoved()
{
    // Whatever followed the camera shown follows the focused tile's.
    view_ = wall_->FocusedView();
    sizer_->SetView(view_);
    thermal_->Retarget(session().capture(), *view_, session().cameraAccess());
    // The tile now focused hands its overlay to the editor; the one left takes back the setup
    // as just edited and shows it read only.
    wall_->TakeBack(measurement_->Retarget(session().capture().Thermal(), *view_, wall_->FocusedOverlay(),
                                           wall_->MeasuredIdentity(wall_->FocusedIndex())));
    // An open recording keeps its view. Otherwise the replay follows the focus, so that the next
    // recording opens in the view then shown.
    if (replay_ && !replay_->IsOpen())
        replay_->SetView(*view_);
    view_->setFocus(Qt::OtherFocusReason);
}

// Makes the wall's menu entries without their behaviour, which InstallWallHandlers adds later. The
// two meet through the command id: an id present here but not there ends up disabled by
// UpdateCommandStates.
void CMainFrame::CreateWallCommands()
{
    viewMenu_->addSeparator();
    QAction* wall = AddCommand(viewMenu_, WallCommandId::Wall, QStringLiteral("&Wall"));
    wall->setCheckable(true);
    wall->setShortcut(QKeySequence(Qt::Key_F8));
    AddCommand(viewMenu_, WallCommandId::AddCurrentCamera, QStringLiteral("&Add Current Camera to Wall"));
    QMenu* layouts = viewMenu_->addMenu(QStringLiteral("Wall &Layout"));
    layouts->setObjectName(QStringLiteral("wallLayoutMenu"));
    // An action group is exclusive by default, so checking one layout unchecks the one before.
    auto* group = new QActionGroup(this);
    const std::pair<std::uint32_t, const char*> choices[] = {{WallCommandId::LayoutAutomatic, "&Automatic"},
                                                            {WallCommandId::Layout1x2, "&1 x 2"},
                                                            {WallCommandId::Layout2x2, "&2 x 2"},
                                                            {WallCommandId::Layout3x3, "&3 x 3"}};
    for (const auto& [id, text] : choices) {
        QAction* action = AddCommand(layouts, id, QString::fromUtf8(text));
        action->setCheckable(true);
        group->addAction(action);
    }
    Action(WallCommandId::LayoutAutomatic)->setChecked(true);
    QAction* span = AddCommand(viewMenu_, WallCommandId::CommonSpan, QStringLiteral("One Temperature &Span for All Tiles"));
    span->setCheckable(true);
    QAction* next = AddCommand(viewMenu_, WallCommandId::NextTile, QStringLiteral("&Next Tile"));
    next->setShortcut(QKeySequence(Qt::Key_PageDown));
    QAction* previous = AddCommand(viewMenu_, WallCommandId::PreviousTile, QStringLiteral("&Previous Tile"));
    previous->setShortcut(QKeySequence(Qt::Key_PageUp));
}

void CMainFrame::InstallWallHandlers()
{
    handlers_[WallCommandId::Wall] = [this] {
        // Recordings are shown in the single view, so an open one is closed before the wall goes
        // up. Taking the wall down needs no such step.
        if (!wall_->IsShown() && replay_->IsOpen())
            replay_->Close();
        wall_->SetShown(!wall_->IsShown());
        // Qt has already flipped a checkable action when its trigger arrives. The mark is set
        // again from the wall's real state, in case the wall did not change as asked.
        Action(WallCommandId::Wall)->setChecked(wall_->IsShown());
    };
    handlers_[WallCommandId::AddCurrentCamera] = [this] { wall_->AddCurrentCamera(); };
    handlers_[WallCommandId::NextTile] = [this] { wall_->MoveFocus(FocusMove::Next); };
    handlers_[WallCommandId::PreviousTile] = [this] { wall_->MoveFocus(FocusMove::Previous); };
    // The mark read here is the new one, as Qt flips it before triggering: choosing the entry
    // while it is off passes true.
    handlers_[WallCommandId::CommonSpan] = [this] { wall_->SetCommonSpan(Action(WallCommandId::CommonSpan)->isChecked()); };
    const std::pair<std::uint32_t, WallLayout> layouts[] = {{WallCommandId::LayoutAutomatic, WallLayout::Automatic},
                                                           {WallCommandId::Layout1x2, WallLayout::OneByTwo},
                                                           {WallCommandId::Layout2x2, WallLayout::TwoByTwo},
                                                           {WallCommandId::Layout3x3, WallLayout::ThreeByThree}};
    // Each handler holds its own copy of the layout, because the array is local and gone by the
    // time an entry is chosen.
    for (const auto& [id, layout] : layouts)
        handlers_[id] = [this, layout = layout] { wall_->SetLayout(layout); };
}

// Restores the wall first and then makes the menu marks match what the wall reports, rather than
// what was saved.
void CMainFrame::StartWall(const SavedWall& wall)
{
    wall_->Restore(wall);
    const std::pair<std::uint32_t, WallLayout> layouts[] = {{WallCommandId::LayoutAutomatic, WallLayout::Automatic},
                                                           {WallCommandId::Layout1x2, WallLayout::OneByTwo},
                                                           {WallCommandId::Layout2x2, WallLayout::TwoByTwo},
                                                           {WallCommandId::Layout3x3, WallLayout::ThreeByThree}};
    // setChecked does not emit triggered, so setting the marks does not run the handlers;
    // otherwise marking Wall would toggle the wall just restored.
    for (const auto& [id, layout] : layouts)
        Action(id)->setChecked(layout == wall_->Layout());
    Action(WallCommandId::CommonSpan)->setChecked(wall_->CommonSpan());
    Action(WallCommandId::Wall)->setChecked(wall_->IsShown());
}

// The thermal controls make their own actions. They are entered in actions_ and connected to
// OnCmdMsg here, like those from AddCommand, and get their handlers in InstallCommandHandlers.
void CMainFrame::CreateThermalControls()
{
    thermal_ = new ThermalControls(this, *viewMenu_, *statusBar(), session().capture(), *view_, session().cameraAccess(),
                                   [this] { return CurrentCamera() != nullptr; });
    // Brings a scale read by the thermal controls back to the session's temperature format
    // display. The enumerator's integer value is what is passed on, so reordering TemperatureScale
    // would change the format shown.
    connect(thermal_, &ThermalControls::scaleRead, this, [this](TemperatureScale scale) {
        session().frameRateControl().ShowTemperatureFormat(static_cast<int>(scale));
    });
    for (QAction* action : thermal_->Actions()) {
        const std::uint32_t id = action->property("commandId").toUInt();
        actions_[id] = action;
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    }
}

// Connects the measurement controls to the window through functions, so that they ask for the
// current camera, the recording state or the wall at the time they need it.
void CMainFrame::CreateMeasurementControls()
{
    MeasurementHooks hooks;
    hooks.cameraIdentity = [this] {
        CDevice* camera = CurrentCamera();
        // The current camera names itself. Without one, a shown wall answers with its focused
        // tile's identity, and the single view gives an empty string.
        if (camera != nullptr)
            return CameraIdentity(*camera);
        // A wall's focused camera not answering yet: its tile names it (and shows its setup).
        return wall_->IsShown() ? wall_->MeasuredIdentity(wall_->FocusedIndex()) : std::string();
    };
    hooks.localCamera = [this] {
        CDevice* camera = CurrentCamera();
        return camera && camera->isLocal;
    };
    // Snapshot and recording requests go through OnCmdMsg like a button press, so the rules for an
    // open recording hold for them too.
    hooks.snapshot = [this] { OnCmdMsg(CommandId::Snapshot); };
    // The indicator's text is the recording state: TilePorts passes on the focused tile's text,
    // and an empty one means that no recording is reported for it.
    hooks.recording = [this] { return !recordingIndicator_->text().isEmpty(); };
    hooks.startRecording = [this] { OnCmdMsg(CommandId::StartCapture); };
    hooks.stopRecording = [this] { OnCmdMsg(CommandId::StopCapture); };
    hooks.spanOverridden = [this] { return wall_->OverridesSpan(); };
    measurement_ = new MeasurementControls(*this, *viewMenu_, *statusBar(), session().capture().Thermal(), *view_,
                                           std::move(hooks), wall_->FocusedOverlay());
}

void CMainFrame::CreateReplayControls()
{
    ReplayHooks hooks;
    // No camera is current while a recording is shown: its keys, texts and formats are off, and
    // choosing it in the Devices menu plays it again.
    hooks.leaveCamera = [this] { player_->SelectDevice(0); };
    // Called with false when the camera commands must go off and with true to bring them back;
    // EnableCameraCommands then works out each command's state anew.
    hooks.enableCameraCommands = [this](bool enabled) { EnableCameraCommands(enabled); };
    hooks.frameShown = [this] { thermal_->RefreshPointer(); };
    replay_ = new ReplayControls(*this, *view_, session().capture().SharedThermal(), std::move(hooks));
    handlers_[ReplayCommandId::OpenRecording] = [this] {
        LeaveWallForRecording();
        replay_->OnOpenRecording();
    };
    // The tools fetch regions, correction and unit when they need them, so an export or a chart
    // uses the measurement setup as it is at that moment.
    RecordingToolHooks tools;
    tools.regions = [this] { return measurement_->Editor().Regions(); };
    tools.correction = [this] { return measurement_->Setup().correction; };
    tools.fahrenheit = [this] { return session().capture().Thermal().Fahrenheit(); };
    recordingTools_ = new RecordingTools(*this, *replay_, std::move(tools));
    handlers_[ReplayCommandId::ExportRecording] = [this] { recordingTools_->OnExport(); };
    handlers_[ReplayCommandId::RegionChart] = [this] { recordingTools_->OnRegionChart(); };
}

void CMainFrame::OpenRecording(const QString& path)
{
    LeaveWallForRecording();
    replay_->Open(path);
}

// Must run before a recording is opened, from the menu or through OpenRecording. Taking the wall
// down comes first, because view_ may change with it and the replay is given view_ afterwards.
void CMainFrame::LeaveWallForRecording()
{
    // A recording is shown in the single view.
    if (wall_->IsShown()) {
        wall_->SetShown(false);
        Action(WallCommandId::Wall)->setChecked(false);
    }
    if (!replay_->IsOpen())
        replay_->SetView(*view_);
}

// Names the commands that need a live camera. EnableCameraCommands, OnCmdMsg and
// UpdateCommandStates all rely on this list, so a new camera command left out of it would stay
// active over an open recording. Snapshot is absent on purpose, as OnCmdMsg can take it from the
// recording's frame.
bool CMainFrame::IsCameraCommand(std::uint32_t commandId)
{
    switch (commandId) {
    case CommandId::Play:
    case CommandId::Stop:
    case CommandId::AutoFocus:
    case CommandId::FocusFar:
    case CommandId::FocusNear:
    case CommandId::StartCapture:
    case CommandId::StopCapture:
    case CommandId::AdjustToggle:
    case CommandId::Freeze:
    case CommandId::SaveImageInCamera:
    case CommandId::ImageDescription:
    case CommandId::TextComments:
        return true;
    default:
        return false;
    }
}

void CMainFrame::EnableCameraCommands(bool enabled)
{
    formatBar_->setEnabled(enabled);
    // Enabling is not the plain reverse of disabling: a command without a handler must stay off,
    // so UpdateCommandStates decides for each one.
    if (enabled) {
        UpdateCommandStates();
        return;
    }
    // actions_ holds one action per id. That is enough here, because no camera command appears
    // both in a menu and on the tool bar.
    for (const auto& [id, action] : actions_)
        if (IsCameraCommand(id))
            action->setEnabled(false);
}

void CMainFrame::SetCaptureFolderSource(std::function<CaptureFolders()> folders)
{
    captureFolders_ = std::move(folders);
}

void CMainFrame::StartPlaybackTicks()
{
    auto* ticks = new QTimer(this);
    connect(ticks, &QTimer::timeout, this, [this] {
        using namespace std::chrono;
        // A steady clock is used, so setting the system time cannot make the ticks jump. Its zero
        // point is arbitrary, so just the difference between two ticks has a meaning, about 500 ms
        // here.
        player_->OnTick(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        wall_->OnTick();
    });
    ticks->start(500);
}

// Passes choices in the boxes to the focused session. For a video format the wall is told before
// the session acts on it; after a temperature format the scale is read again, and the scaleRead
// signal carries a scale back to the box.
void CMainFrame::ConnectFormatBar()
{
    connect(formatBar_, &FormatBar::selectionChanged, this, [this](FormatBox box) {
        if (box == FormatBox::VideoFormat)
            wall_->OnFormatChosenByOperator();
        session().OnFormatChosen(box);
        if (box == FormatBox::TemperatureFormat)
            thermal_->ReadScale();
    });
    connect(formatBar_, &FormatBar::listClosed, this, [this](FormatBox box) { session().OnFormatListClosed(box); });
}

// Makes a menu entry and enters it under its id. The commandId property is what
// UpdateCommandStates and the Devices popup look for. The handler is looked up when the entry is
// triggered, so menus can be built before any handler is installed. A second call with the same id
// replaces the entry in actions_.
QAction* CMainFrame::AddCommand(QMenu* menu, std::uint32_t commandId, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setProperty("commandId", commandId);
    action->setStatusTip(StringTable::Prompt(commandId));
    actions_[commandId] = action;
    connect(action, &QAction::triggered, this, [this, commandId] { OnCmdMsg(commandId); });
    return action;
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_ = file;
    // Add Device stays first; the recordings' commands follow it, Exit stays last.
    AddCommand(file, CommandId::AddDevice, QStringLiteral("Add Device..."));
    AddCommand(file, ReplayCommandId::OpenRecording, QStringLiteral("&Open Recording..."))
        ->setShortcut(QKeySequence::Open);
    AddCommand(file, ReplayCommandId::ExportRecording, QStringLiteral("&Export..."));
    AddCommand(file, ReplayCommandId::RegionChart, QStringLiteral("&Region Statistics"));
    file->addSeparator();
    AddCommand(file, CommandId::Exit, QStringLiteral("E&xit"));

    devicesPopup_ = menuBar()->addMenu(QStringLiteral("Devices"));
    devicesPopup_->setObjectName(QStringLiteral("devicesPopup"));
    devicesPopup_->addSeparator();
    connect(devicesPopup_, &QMenu::aboutToShow, this, &CMainFrame::OnDevicesPopupAboutToShow);
    // A camera chosen in the popup comes back through OnCmdMsg like any command, and its id tells
    // the two apart.
    devicesMenu_ = std::make_shared<DevicesMenu>(
        devicesPopup_, [this](std::uint32_t id) { OnCmdMsg(id); },
        [](std::uint32_t id) { return DeviceRefresh::IsSelectableId(id); });
    AddScanAgainCommand();

    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    AddCommand(options, CommandId::FullScreen, QStringLiteral("Full screen"));
    AddCommand(options, CommandId::Settings, QStringLiteral("Settings..."));
    AddCommand(options, CommandId::ImageDescription, QStringLiteral("Image Description..."));
    AddCommand(options, CommandId::TextComments, QStringLiteral("Text Comments..."));
    options->addSeparator();
    // Made without AddCommand and without a command id, so UpdateCommandStates leaves it alone and
    // its toggle stores the preference directly.
    QAction* pictureTrack = options->addAction(QStringLiteral("Record &Picture Too"));
    pictureTrack->setObjectName(QStringLiteral("pictureTrack"));
    pictureTrack->setStatusTip(
        QStringLiteral("Thermal recordings also keep the picture as shown, which other players show"));
    pictureTrack->setCheckable(true);
    // Set before the signal is connected, so that showing the stored preference does not write it
    // back.
    pictureTrack->setChecked(PictureTrackWanted());
    connect(pictureTrack, &QAction::toggled, this, [](bool on) { SetPictureTrackWanted(on); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu_ = view;
    for (std::uint32_t id : {CommandId::ViewToolBar, CommandId::ViewStatusBar}) {
        QAction* toggle = AddCommand(view, id, id == CommandId::ViewToolBar ? QStringLiteral("&Toolbar")
                                                                             : QStringLiteral("&Status Bar"));
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(help, CommandId::About, QStringLiteral("&About..."));
}

void CMainFrame::AddScanAgainCommand()
{
    // At the bottom of the Devices popup, below the entries, which the enumeration pass leaves
    // alone. Its key is one that no camera profile uses (F5 is a camera button on newer and
    // supervisor cameras), so it works whichever camera is current.
    QAction* separator = devicesPopup_->addSeparator();
    separator->setProperty(DevicesMenu::kFixedProperty, true);
    QAction* scan = AddCommand(devicesPopup_, CommandId::ScanAgain, QStringLiteral("Scan Again"));
    scan->setProperty(DevicesMenu::kFixedProperty, true);
    scan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Added to the window as well as to the popup, so that the shortcut belongs to the window and
    // does not depend on the menu.
    addAction(scan);
}

void CMainFrame::CreateToolBar()
{
    toolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setProperty("controlId", kToolBarId);
    toolBar_->setIconSize(QSize(18, 16));
    for (std::uint32_t id : kToolBarButtons) {
        QAction* action = toolBar_->addAction(ToolIcons::ForCommand(id), StringTable::ToolTip(id));
        action->setProperty("commandId", id);
        action->setToolTip(StringTable::ToolTip(id));
        action->setStatusTip(StringTable::Prompt(id));
        // The menus are built first and their action is kept: About is in both places, so Action
        // gives the menu's entry. The button still works through its own connection, and
        // UpdateCommandStates finds it as a child of the window.
        if (!actions_.count(id))
            actions_[id] = action;
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        toolBar_->widgetForAction(action)->setObjectName(QStringLiteral("toolButton%1").arg(id));
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::CreateFormatBar()
{
    // A band of its own below the tool bar, as a rebar wraps its bands in a narrow window: beside
    // the tool bar, a window as wide as a 640-pixel picture would cut the format names and rates.
    // The window's fit to the video counts the second row as it counts every bar.
    formatBar_ = new FormatBar(this);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, formatBar_);
}

void CMainFrame::CreateStatusBar()
{
    setStatusBar(new MessageStatusBar(this));
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setProperty("controlId", kStatusBarId);
    recordingIndicator_ = new QLabel(bar);
    recordingIndicator_->setObjectName(QStringLiteral("recordingIndicator"));
    recordingIndicator_->setTextFormat(Qt::PlainText);
    // Permanent widgets sit at the right end and are not covered by the messages shown in the bar.
    bar->addPermanentWidget(recordingIndicator_);
    const std::pair<int, const char*> indicators[] = {{59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}};
    std::array<QLabel*, 3> panes{};
    for (std::size_t i = 0; i < panes.size(); ++i) {
        auto* label = new QLabel(QString::fromLatin1(indicators[i].second), bar);
        // The number goes into the object name, so the CAP pane is called indicator59137.
        label->setObjectName(QStringLiteral("indicator%1").arg(indicators[i].first));
        bar->addPermanentWidget(label);
        panes[i] = label;
    }
    new LockIndicators(bar, panes, &ReadXLockKeyStates);
    // The message pane shows "Ready" whenever nothing else is shown.
    connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& message) {
        // Showing a text raises messageChanged once more, now with a message that is not empty, so
        // the handler does not go on calling itself.
        if (message.isEmpty())
            bar->showMessage(StringTable::Text(StringId::Ready));
    });
    bar->showMessage(StringTable::Text(StringId::Ready));
}

// Fills handlers_, which decides both what OnCmdMsg runs and which commands UpdateCommandStates
// enables. It needs the tool bar and the thermal controls, whose signals and actions it uses.
void CMainFrame::InstallCommandHandlers()
{
    handlers_[CommandId::Play] = [this] { session().playback().OnPlay(); };
    handlers_[CommandId::AutoFocus] = [this] { session().cameraCommands().OnAutoFocus(); };
    // Focus far and near work while their button is held (ConnectFocusButtons); a click alone
    // does nothing.
    handlers_[CommandId::FocusFar] = [] {};
    // An empty handler still counts as served. Without it UpdateCommandStates would disable the
    // button, and a disabled button emits neither pressed nor released.
    handlers_[CommandId::FocusNear] = [] {};
    handlers_[CommandId::AdjustToggle] = [this] { session().cameraCommands().OnAdjustToggle(); };
    handlers_[CommandId::Freeze] = [this] { session().cameraCommands().OnFreezeToggle(); };
    handlers_[CommandId::SaveImageInCamera] = [this] { session().cameraKeys().SaveImageInCamera(); };
    handlers_[CommandId::Stop] = [this] { session().playback().OnStop(); };
    handlers_[CommandId::Snapshot] = [this] { session().captureCommands().OnSnapshot(); };
    handlers_[CommandId::StartCapture] = [this] { session().captureCommands().OnStartCapture(); };
    handlers_[CommandId::StopCapture] = [this] { session().captureCommands().OnStopCapture(); };
    handlers_[CommandId::FullScreen] = [this] { OnFullScreen(); };
    handlers_[CommandId::AddDevice] = [this] { OnAddDevice(); };
    handlers_[CommandId::ScanAgain] = [this] { player_->ScanAgain(); };
    handlers_[CommandId::Settings] = [this] { OnSettings(); };
    handlers_[CommandId::ImageDescription] = [this] { OnImageDescription(); };
    handlers_[CommandId::TextComments] = [this] { OnTextComments(); };
    handlers_[CommandId::Exit] = [this] { close(); };
    handlers_[CommandId::About] = [this] {
        if (aboutHandler_)
            aboutHandler_();
    };
    handlers_[CommandId::ViewToolBar] = [this] { toolBar_->setHidden(!toolBar_->isHidden()); };  // the format bar stays
    // The tool bar can also be hidden by other means, such as the main window's own context menu,
    // so the mark follows the bar's signal. It reads isHidden because the signal also comes when
    // the whole window is hidden, and then the bar itself has not been switched off.
    connect(toolBar_, &QToolBar::visibilityChanged, this,
            [this] { Action(CommandId::ViewToolBar)->setChecked(!toolBar_->isHidden()); });
    handlers_[CommandId::ViewStatusBar] = [this] {
        statusBar()->setVisible(!statusBar()->isVisible());
        Action(CommandId::ViewStatusBar)->setChecked(statusBar()->isVisible());
    };
    // The id is read once and copied into the handler, so one loop serves whatever actions the
    // thermal controls offer.
    for (QAction* action : thermal_->Actions())
        handlers_[action->property("commandId").toUInt()] = [this, id = action->property("commandId").toUInt()] {
            thermal_->Choose(id);
        };
    InstallWallHandlers();
}

// Turns holding a focus button into a pair of calls, true on press and false on release; a
// triggered signal comes once per click and could not tell how long the button was held.
void CMainFrame::ConnectFocusButtons()
{
    using Direction = CameraCommands::FocusDirection;
    const std::pair<std::uint32_t, Direction> buttons[] = {{CommandId::FocusFar, Direction::Far},
                                                           {CommandId::FocusNear, Direction::Near}};
    for (const auto& [id, direction] : buttons) {
        // widgetForAction finds a button just for the tool bar's own action. If a focus command
        // were also put in a menu, Action would give the menu's entry, the lookup would be null
        // and the button would be left unconnected.
        auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(Action(id)));
        if (button == nullptr)
            continue;
        connect(button, &QToolButton::pressed, this, [this, direction] { session().cameraCommands().OnFocusButton(direction, true); });
        connect(button, &QToolButton::released, this, [this, direction] { session().cameraCommands().OnFocusButton(direction, false); });
    }
}

// The entry point for menus, tool bar and measurement hooks. Device ids are tested first, as they
// have no entry in handlers_. The answer is true when the command was dealt with, even if that
// meant ignoring it, and false for an id nobody serves. With a recording open, for example, Freeze
// does nothing and answers true, Snapshot takes the frame shown, and Exit runs its handler as
// usual.
bool CMainFrame::OnCmdMsg(std::uint32_t commandId)
{
    if (DeviceRefresh::IsSelectableId(commandId)) {
        // A camera chosen: live video again instead of the recording. On the wall a camera that
        // has a tile is focused there; another one goes to the focused tile.
        if (wall_->FocusTileOf(commandId))
            return true;
        // Closed before the selection, so that the camera does not start playing behind a
        // recording that still holds the view.
        replay_->Close();
        player_->SelectDevice(commandId);
        return true;
    }
    const auto handler = handlers_.find(commandId);
    if (handler == handlers_.end())
        return false;
    if (replay_ && replay_->IsOpen()) {
        // A recording shown: no camera to command; a snapshot is of the frame shown.
        if (IsCameraCommand(commandId))
            return true;
        if (commandId == CommandId::Snapshot) {
            // Without a replay object no picture is taken, but the command still ends here and
            // does not fall through to the camera's snapshot.
            if (RecordingReplay* shown = replay_->Replay())
                session().captureCommands().OnSnapshotOf(shown->CurrentFrame());
            return true;
        }
    }
    handler->second();
    return true;
}

bool CMainFrame::IsCommandServed(std::uint32_t commandId) const
{
    return handlers_.count(commandId) != 0 || DeviceRefresh::IsSelectableId(commandId);
}

// Walks the window's child actions instead of actions_, which holds a single action per id and so
// misses the tool bar's About button. Device entries, separators and actions without a command id
// keep their state. It has to run again whenever handlers are added or a recording opens or
// closes.
void CMainFrame::UpdateCommandStates()
{
    // A command nothing serves is shown disabled, in the menus and on the tool bar alike.
    for (QAction* action : findChildren<QAction*>()) {
        const QVariant id = action->property("commandId");
        if (id.isValid() && !DeviceRefresh::IsSelectableId(id.toUInt()) && !action->isSeparator())
            action->setEnabled(IsCommandServed(id.toUInt()) &&
                               !(replay_ && replay_->IsOpen() && IsCameraCommand(id.toUInt())));
    }
}

void CMainFrame::SetAboutHandler(std::function<void()> handler)
{
    aboutHandler_ = std::move(handler);
}

// Null for an unknown id. The callers that use the result directly rely on the menus and bars
// having been built before.
QAction* CMainFrame::Action(std::uint32_t commandId) const
{
    const auto found = actions_.find(commandId);
    return found == actions_.end() ? nullptr : found->second;
}

// Null while no camera is current. It reads player_, so it can be called from the end of
// CreateSession until the window's members are destroyed.
CDevice* CMainFrame::CurrentCamera() const
{
    return player_->refresh().devices().currentDevice();
}

IToolBarState& CMainFrame::toolBarState()
{
    return *toolBarButtons_;
}

IViewSizer& CMainFrame::viewSizer()
{
    return *sizer_;
}

bool CMainFrame::HandleCameraKey(const KeyMessage& message)
{
    // The session's keys (the focused tile's on the wall) unless a test put another mapping here.
    ICameraKeyHandler* handler = keyHandler_ != nullptr ? keyHandler_ : &session().cameraKeys();
    return handler->HandleCameraKey(message);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    UpdateCommandStates();  // handlers installed since creation count too
    // The default size is applied at the first show alone; showing the window again later must
    // keep the size the operator or the video gave it.
    if (shownBefore_)
        return;
    shownBefore_ = true;
    // Until a camera plays, the view has the size of the most common camera picture.
    if (layout() != nullptr)
        layout()->activate();
    // The layout was activated above so that the bars have their real sizes when the window is
    // fitted around the view.
    sizer_->FitFrameToView(kDefaultViewWidth, kDefaultViewHeight);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The base class has taken the new size by now, so each tile's video is placed in its view as
    // it stands. Tiles without a session are passed over.
    for (int i = 0; i < wall_->TileCount(); ++i)
        if (CameraSession* camera = wall_->TileSession(i))
            camera->capture().PlaceVideo(wall_->TileWidget(i)->View());
}

void CMainFrame::OnAddDevice()
{
    CAddDeviceDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    refresh().AddCameraByAddress(dialog.address());
}

void CMainFrame::OnFullScreen()
{
    // Maximised with frame, menu and bars; the window's own restore brings it back.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::OnDevicesPopupAboutToShow()
{
    CDevice* current = CurrentCamera();
    // With no current camera the marks in the popup are left as they are.
    if (current == nullptr)
        return;
    for (QAction* action : devicesPopup_->actions())
        if (!action->isSeparator() && action->property("commandId").toUInt() == current->menuId)
            action->setChecked(true);
}

// Called by the player session when the current camera goes away. The three format boxes are
// switched off in either case; playbackStopped changes nothing but the log line.
void CMainFrame::OnCurrentDeviceRemoved(bool playbackStopped)
{
    formatBar_->EnableBox(FormatBox::VideoFormat, false);
    formatBar_->EnableBox(FormatBox::FrameRate, false);
    formatBar_->EnableBox(FormatBox::TemperatureFormat, false);
    qCDebug(lcUi) << "current device removed; playback" << (playbackStopped ? "stopped" : "left to the graph")
                  << "; format boxes enabled:" << formatBar_->IsBoxEnabled(FormatBox::VideoFormat)
                  << formatBar_->IsBoxEnabled(FormatBox::FrameRate)
                  << formatBar_->IsBoxEnabled(FormatBox::TemperatureFormat);
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // The window does not keep the keyboard focus for itself but passes it to the view now shown,
    // which is the focused tile's on the wall.
    view_->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Destruction sequence: the player session quits (notifications, running, the camera
    // session's worker and graph with its drain bounded, the browse loop's end). Quitting again
    // (the window's destruction) does nothing.
    player_->Quit();
    QMainWindow::closeEvent(event);
}

