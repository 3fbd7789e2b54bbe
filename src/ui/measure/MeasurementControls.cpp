/*
 * Turns menu commands, mouse events and a repeating timer into edits of the measured regions and
 * their alarms, and hands the result to the overlay, the thermal view and the settings store.
 * Edits go out through Changed: PushScene rebuilds the whole scene from the editor, the alarms and
 * the correction, and Save writes the setup under identity_. Readings come back on OnTick, which
 * takes the overlay's latest frame, skips it if its serial was just handled, and then feeds the
 * log, the alarms and the profile. The span has its own path, ApplySpan, repeated at each tick.
 * Retarget swaps the picture, view and overlay under the same object, so the old camera's state is
 * handed back and cleared before the pointers change.
 */
#include "MeasurementControls.h"

#include "AlarmLog.h"
#include "MeasureDialogs.h"
#include "PictureArea.h"
#include "ProfilePlot.h"
#include "ThermalAnnotation.h"
#include "ThermalView.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

// The default level is info, so the per-reading debug lines stay off until the category is enabled
// by a logging rule.
Q_LOGGING_CATEGORY(lcMeasure, "vexo.measure", QtInfoMsg)

namespace {

// One row per tool. The name is both the action's object name and its key in actions_, which
// SetTool uses to find the action to check.
struct ToolCommand {
    MeasureTool tool;
    const char* text;
    const char* name;
};
constexpr ToolCommand kToolCommands[] = {
    {MeasureTool::None, "&No Tool", "toolNone"},
    {MeasureTool::Spot, "&Spot", "toolSpot"},
    {MeasureTool::Box, "&Box", "toolBox"},
    {MeasureTool::Line, "&Line", "toolLine"},
};

// Formats with the scale and the Fahrenheit flag stored in the frame, not the view's present ones,
// so the text fits the frame the value was measured in.
QString Text(const ReadingValue& value, const RegionReading& reading, const MeasuredFrame& frame)
{
    return QString::fromStdString(ReadingText(value, reading.unit, frame.scale, frame.fahrenheit));
}

// "Bx1 max 41.20 °C at 160,120 min 20.00 °C at 3,4 avg 25.10 °C": one region's reading in the log.
QString ReadingLine(const RegionReading& reading, const MeasuredFrame& frame)
{
    const QString label = QString::fromStdString(reading.label);
    if (!reading.inFrame)
        return label + QStringLiteral(" outside the frame");
    // A spot has one value to show, and it is carried in the average.
    if (reading.kind == RegionKind::Spot)
        return label + QLatin1Char(' ') + Text(reading.average, reading, frame);
    // QString::arg fills the lowest-numbered marker left, so the order of the calls must follow
    // the numbers in the pattern.
    return QStringLiteral("%1 max %2 at %3,%4 min %5 at %6,%7 avg %8")
        .arg(label, Text(reading.maximum, reading, frame))
        .arg(reading.hottest.x)
        .arg(reading.hottest.y)
        .arg(Text(reading.minimum, reading, frame))
        .arg(reading.coldest.x)
        .arg(reading.coldest.y)
        .arg(Text(reading.average, reading, frame));
}

}  // namespace

MeasurementControls::MeasurementControls(QMainWindow& window, QMenu& viewMenu, QStatusBar& bar, ThermalView& thermal,
                                         CChildView& view, MeasurementHooks hooks,
                                         std::shared_ptr<MeasurementOverlay> overlay)
    : QObject(&window),
      window_(window),
      thermal_(&thermal),
      view_(&view),
      hooks_(std::move(hooks)),
      overlay_(overlay ? std::move(overlay) : std::make_shared<MeasurementOverlay>())
{
    alarmPane_ = new QLabel(&bar);
    alarmPane_->setObjectName(QStringLiteral("alarmPane"));
    // Plain text keeps characters such as < in a label or value from being read as markup.
    alarmPane_->setTextFormat(Qt::PlainText);
    alarmPane_->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c01010; padding: 0 4px; }"));
    alarmPane_->hide();
    correctionPane_ = new QLabel(&bar);
    correctionPane_->setObjectName(QStringLiteral("correctionPane"));
    correctionPane_->setTextFormat(Qt::PlainText);
    correctionPane_->hide();
    bar.addPermanentWidget(correctionPane_);
    bar.addPermanentWidget(alarmPane_);

    // Made without a parent: the dock takes ownership in setWidget.
    plot_ = new ProfilePlot;
    dock_ = new QDockWidget(QStringLiteral("Line Profile"), &window_);
    dock_->setObjectName(QStringLiteral("profileDock"));
    dock_->setWidget(plot_);
    window_.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    plot_->Clear(QStringLiteral("No line selected"));

    // The dock must exist by now, because the menu takes over its toggle action.
    AddCommands(viewMenu);
    thermal_->SetOverlay(overlay_);
    // The handler captures this, so Retarget and the destructor have to remove it from the view
    // they leave.
    view_->SetMouseHandler([this](const CChildView::Mouse& mouse) { return OnMouse(mouse); });
    connect(&timer_, &QTimer::timeout, this, &MeasurementControls::OnTick);
    timer_.start(kTickMs);
    PushScene();
}

// Works in a fixed order: copy what is to be handed back, release the old view and picture, clear
// the editor, then switch the pointers and load. When both the picture and the view are the
// present ones it returns an empty hand-back and changes nothing, whatever identity says.
MeasurementHandBack MeasurementControls::Retarget(ThermalView& thermal, CChildView& view,
                                                  std::shared_ptr<MeasurementOverlay> overlay, const std::string& identity)
{
    if (&thermal == thermal_ && &view == view_)
        return {};
    // Taken before the editor is cleared below, since Setup reads the regions from it.
    MeasurementHandBack left{overlay_, identity_, Setup()};
    view_->SetMouseHandler({});
    view_->setCursor(Qt::ArrowCursor);
    // While the override holds, the span on the old picture is not this object's to remove.
    if (!(hooks_.spanOverridden && hooks_.spanOverridden()))
        thermal_->SetFixedSpan(std::nullopt);
    thermal_->SetCorrection(std::nullopt);
    editor_.SetRegions({});  // nothing of the last camera is pushed to the next one's overlay
    // A drag maps the pointer through the old picture's bar, so it cannot go on over the new one.
    spanDrag_.reset();
    thermal_ = &thermal;
    view_ = &view;
    overlay_ = overlay ? std::move(overlay) : std::make_shared<MeasurementOverlay>();
    // Serials are compared with the last one handled. Without the reset, a frame of the new
    // overlay that happened to carry the same serial would be skipped.
    judgedSerial_ = 0;
    thermal_->SetOverlay(overlay_);
    view_->SetMouseHandler([this](const CChildView::Mouse& mouse) { return OnMouse(mouse); });
    view_->setCursor(Tool() == MeasureTool::None ? Qt::ArrowCursor : Qt::CrossCursor);
    if (identity.empty()) {
        // With identity_ empty, Save writes nothing, so changes made before that tick are not
        // stored under the last camera.
        identity_.clear();  // the next tick loads what is kept for the camera now current
        Apply({});
    } else {
        Load(identity);
    }
    return left;
}

MeasurementControls::~MeasurementControls()
{
    // The handler holds a bare pointer to this object; left in place, the next mouse event would
    // call into a destroyed one.
    view_->SetMouseHandler({});
    thermal_->SetOverlay(nullptr);
    thermal_->SetFixedSpan(std::nullopt);
    thermal_->SetCorrection(std::nullopt);
}

// Registers the action under one name twice, as object name and as key in actions_. The connection
// uses triggered, which setChecked does not emit, so checking an action from code never runs its
// command.
QAction* MeasurementControls::AddAction(QMenu& menu, const QString& text, const char* name, std::function<void()> run)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, std::move(run));
    actions_[name] = action;
    return action;
}

void MeasurementControls::AddCommands(QMenu& viewMenu)
{
    QMenu* menu = viewMenu.addMenu(QStringLiteral("&Measure"));
    menu->setObjectName(QStringLiteral("measureMenu"));
    // An action group is exclusive by default: checking one tool unchecks the others.
    tools_ = new QActionGroup(this);
    for (const ToolCommand& command : kToolCommands) {
        QAction* action = AddAction(*menu, QString::fromUtf8(command.text), command.name,
                                    [this, tool = command.tool] { SetTool(tool); });
        action->setCheckable(true);
        action->setChecked(command.tool == MeasureTool::None);
        tools_->addAction(action);
    }
    QAction* mean = AddAction(*menu, QStringLiteral("Spot Reads 3x3 &Mean"), "spotMean", [this] {
        // Qt flips the check mark before it emits triggered, so isChecked already gives the new
        // state.
        editor_.SetSpotMean(actions_["spotMean"]->isChecked());
        Save();
    });
    mean->setCheckable(true);
    menu->addSeparator();
    QAction* remove = AddAction(*menu, QStringLiteral("&Delete Region"), "deleteRegion", [this] { DeleteSelected(); });
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WindowShortcut);
    // Also added to the window itself, so the Delete shortcut does not hang on the menu alone.
    window_.addAction(remove);
    AddAction(*menu, QStringLiteral("&Alarm of Region..."), "alarm", [this] { AskAlarmOfSelected(); });
    AddAction(*menu, QStringLiteral("Emissivity of &Region..."), "regionEmissivity",
              [this] { AskCorrectionOfSelected(); });
    menu->addSeparator();
    AddAction(*menu, QStringLiteral("&Emissivity..."), "emissivity", [this] {
        if (const auto choice = AskCorrection(&window_, {}, correction_, false, Unit()))
            SetCorrection(choice->correction);
    });
    AddAction(*menu, QStringLiteral("&Isotherm..."), "isotherm", [this] {
        // The result is an optional in an optional. The if tests the outer one (cancelled or not),
        // and *choice passes on the inner one, which may be none to remove the isotherm. The span
        // below works the same way.
        if (const auto choice = AskIsotherm(&window_, isotherm_, Unit()))
            SetIsotherm(*choice);
    });
    AddAction(*menu, QStringLiteral("Fixed &Temperature Span..."), "span", [this] {
        if (const auto choice = AskSpan(&window_, span_, Unit()))
            SetSpan(*choice);
    });
    // The dock makes and owns this action and keeps its check mark in step with its visibility. It
    // does not go through AddAction, so it is entered in actions_ by hand.
    QAction* profile = dock_->toggleViewAction();
    profile->setText(QStringLiteral("Line &Profile"));
    profile->setObjectName(QStringLiteral("lineProfile"));
    menu->addAction(profile);
    actions_["lineProfile"] = profile;
}

QAction* MeasurementControls::ActionNamed(const QString& name) const
{
    const auto found = actions_.find(name.toStdString());
    return found == actions_.end() ? nullptr : found->second;
}

// Serves the menu and callers in code alike: it checks the matching action itself, so the menu
// agrees with the editor however the tool was set.
void MeasurementControls::SetTool(MeasureTool tool)
{
    editor_.SetTool(tool);
    for (const ToolCommand& command : kToolCommands)
        if (command.tool == tool)
            actions_[command.name]->setChecked(true);
    view_->setCursor(tool == MeasureTool::None ? Qt::ArrowCursor : Qt::CrossCursor);
}

ShownUnit MeasurementControls::Unit() const
{
    return {thermal_->Scale(), thermal_->Fahrenheit()};
}

// Undoes the letterboxing: subtracts the picture's corner, then scales view pixels to frame
// pixels. None means there is no frame or no picture area yet or, without clamp, a point beside
// the picture; tolerance is then left as the caller set it.
std::optional<QPoint> MeasurementControls::FramePixel(QPoint at, bool clamp, int* tolerance) const
{
    const auto [frameWidth, frameHeight] = thermal_->FrameSize();
    if (frameWidth <= 0 || frameHeight <= 0)
        return std::nullopt;
    const QSize client = view_->ClientSize();
    const PixelRect picture = LetterboxRect(frameWidth, frameHeight, client.width(), client.height());
    if (picture.width <= 0 || picture.height <= 0)
        return std::nullopt;
    // Rounds down, not toward zero. With a frame 320 wide shown 800 wide, offset 401 gives 160,
    // and offset -1 gives -0.4 and so -1, which the test below rejects; truncation would make it 0
    // and accept a point outside the picture.
    const auto scaled = [](int at, int shown, int frame) {
        return static_cast<int>(std::floor(static_cast<double>(at) * frame / shown));
    };
    int x = scaled(at.x() - picture.x, picture.width, frameWidth);
    int y = scaled(at.y() - picture.y, picture.height, frameHeight);
    if (!clamp && (x < 0 || y < 0 || x >= frameWidth || y >= frameHeight))
        return std::nullopt;
    x = std::clamp(x, 0, frameWidth - 1);
    y = std::clamp(y, 0, frameHeight - 1);
    if (tolerance)
        *tolerance = std::max(1, static_cast<int>(std::ceil(5.0 * frameWidth / picture.width)));
    return QPoint(x, y);
}

// A press either starts a drag of the span, goes to the editor, or is declined. Later events
// belong to whichever drag is open, the span's first. Both drags follow the pointer clamped into
// the picture, so leaving it does not interrupt them.
bool MeasurementControls::OnMouse(const CChildView::Mouse& mouse)
{
    using Kind = CChildView::Mouse::Kind;
    if (mouse.kind == Kind::Press) {
        int tolerance = 1;
        const auto at = mouse.button == Qt::LeftButton ? FramePixel(mouse.at, false, &tolerance) : std::nullopt;
        if (!at)
            return false;
        const auto [frameWidth, frameHeight] = thermal_->FrameSize();
        // Refreshed at each press, since the frame size may have changed since the last one.
        editor_.SetFrameSize(frameWidth, frameHeight);
        // A region under the pointer goes before the colour bar, so a region lying on the bar can
        // still be picked up.
        if (!editor_.RegionAt(at->x(), at->y(), tolerance) && PressOnBar(*at))
            return true;
        const bool taken = editor_.Press(at->x(), at->y(), tolerance);
        if (taken)
            PushScene();  // saved on release
        // With a tool chosen, a press on the picture counts as used even if the editor made
        // nothing of it.
        return taken || editor_.Tool() != MeasureTool::None;
    }
    if (spanDrag_) {
        if (const auto at = FramePixel(mouse.at, true))
            DragSpan(*at);
        // DragSpan already applied each step; the store is written once, at the end of the drag.
        if (mouse.kind == Kind::Release) {
            spanDrag_.reset();
            Save();
        }
        return true;
    }
    if (!editor_.IsDragging())
        return false;
    if (mouse.kind == Kind::Move) {
        if (const auto at = FramePixel(mouse.at, true); at && editor_.Drag(at->x(), at->y()))
            PushScene();
        return true;
    }
    // Releasing another button does not end a region drag; only the left one does.
    if (mouse.button != Qt::LeftButton)
        return true;
    // The release may come at a point no move event reported, so the region is brought there
    // before the drag is closed.
    if (const auto at = FramePixel(mouse.at, true))
        editor_.Drag(at->x(), at->y());
    editor_.Release();
    Changed();
    return true;
}

// Needs a frame with counts and a range, since the bar's rows stand for counts. The hit area is
// one pixel wider on each side: a bar at left 300 with width 8 takes x from 299 to 308. Of a bar
// from 20 to 220, a press at y 119 takes the upper end and one at 120 the lower.
bool MeasurementControls::PressOnBar(QPoint pixel)
{
    const MeasuredFrame frame = overlay_->Latest();
    const ColourBarPlace bar = ColourBarOf(frame.width, frame.height);
    if (!frame.hasCounts || !frame.range || bar.IsEmpty() || pixel.x() < bar.left - 1 ||
        pixel.x() > bar.left + bar.width || pixel.y() < bar.top || pixel.y() >= bar.bottom)
        return false;
    spanDrag_ = SpanDrag{*frame.range, bar.top, bar.bottom, pixel.y() < (bar.top + bar.bottom) / 2};
    // Applied at once, so a plain click on the bar already moves that end.
    DragSpan(pixel);
    return true;
}

// The end of the span follows the pointer along the bar as it was when the drag began.
void MeasurementControls::DragSpan(QPoint pixel)
{
    const SpanDrag& drag = *spanDrag_;
    // 1 at the top row, 0 at the last one. With top 20 and bottom 221, row 70 gives 1 - 50/200 =
    // 0.75, and a range of 1000 to 3000 then gives count 2500. The range is the stored one, so the
    // mapping holds still although each step applies a new span. The inner max keeps a bar of one
    // row from dividing by zero.
    const double at = 1.0 - static_cast<double>(std::clamp(pixel.y(), drag.top, drag.bottom - 1) - drag.top) /
                                std::max(1, drag.bottom - drag.top - 1);
    const double count = drag.range.low + at * (drag.range.high - drag.range.low);
    const TemperatureScale scale = thermal_->Scale();
    const bool kelvin = scale != TemperatureScale::Signal;
    // The span is kept in kelvin when the picture has a temperature scale, else in raw counts. The
    // count is rounded and clamped to 16 bits before the cast, which would otherwise wrap.
    const auto value = [&](double counts) {
        return kelvin ? CountToKelvin(static_cast<std::uint16_t>(std::clamp(std::lround(counts), 0L, 65535L)), scale)
                            .value_or(0)
                      : counts;
    };
    // A span already set in the same unit keeps its other end. Otherwise the other end comes from
    // the bar's range at the start of the drag, so kelvin and counts never mix in one span.
    FixedSpan span = span_ && span_->kelvin == kelvin ? *span_
                                                      : FixedSpan{value(drag.range.low), value(drag.range.high), kelvin};
    (drag.high ? span.high : span.low) = value(count);
    // An end dragged onto or past the other is ignored, and the last valid span stays in force.
    if (span.high <= span.low)
        return;
    span_ = span;
    ApplySpan();
}

bool MeasurementControls::DeleteSelected()
{
    // Copied before the deletion, as the alarm and the last logged reading are found by this
    // label. They are not part of the region: left behind, the alarm would still be saved by Setup
    // and, if fired, still show in the status bar.
    const std::string label = editor_.Selected();
    if (!editor_.DeleteSelected())
        return false;
    alarms_.erase(label);
    qCDebug(lcMeasure).noquote() << "region" << QString::fromStdString(label) << "removed";
    loggedReadings_.erase(label);
    ShowAlarms();
    Changed();
    return true;
}

// Collects the setup from the editor and the members. Of an alarm only its settings go in; whether
// it has fired is not kept.
MeasurementSetup MeasurementControls::Setup() const
{
    MeasurementSetup setup;
    setup.regions = editor_.Regions();
    for (const auto& [label, alarm] : alarms_)
        setup.alarms[label] = alarm.setup;
    setup.spotMean = editor_.SpotMean();
    setup.correction = correction_;
    setup.isotherm = isotherm_;
    setup.span = span_;
    return setup;
}

// Builds the scene anew each time, so a change to a region, the correction, the isotherm or an
// alarm's fired state reaches the overlay only through a call of this. The span is not in the
// scene; ApplySpan carries it.
void MeasurementControls::PushScene()
{
    thermal_->SetCorrection(correction_);
    MeasurementScene scene;
    scene.regions = editor_.Regions();
    scene.selected = editor_.Selected();
    for (const auto& [label, alarm] : alarms_)
        if (alarm.monitor->IsFired())
            scene.fired.push_back(label);
    scene.correction = correction_;
    scene.isotherm = isotherm_;
    overlay_->SetScene(std::move(scene));
}

void MeasurementControls::Changed()
{
    PushScene();
    Save();
}

void MeasurementControls::Save() const
{
    if (identity_.empty())
        return;
    QSettings store;
    SaveSetup(store, identity_, Setup());
}

void MeasurementControls::Load(const std::string& identity)
{
    // Set before Apply, because Apply saves when the setup has alarms, and that must go under the
    // new camera's identity.
    identity_ = identity;
    QSettings store;
    const MeasurementSetup setup = LoadSetup(store, identity);
    Apply(setup);
    qCInfo(lcMeasure).noquote() << "setup of camera" << QString::fromStdString(identity) << "loaded:"
                                << setup.regions.size() << "regions";
}

// Puts a whole setup in force. The order matters: SetAlarm ends in a save of the complete setup,
// so the regions, correction, isotherm and span must be in place before the first alarm, or the
// last camera's values would be written for this one.
void MeasurementControls::Apply(const MeasurementSetup& setup)
{
    editor_.SetRegions(setup.regions);
    editor_.SetSpotMean(setup.spotMean);
    actions_["spotMean"]->setChecked(setup.spotMean);
    correction_ = setup.correction;
    isotherm_ = setup.isotherm;
    span_ = setup.span;
    // Drops the old monitors and runners, so a fired state does not carry over to an alarm with
    // the same label in the new setup.
    alarms_.clear();
    for (const auto& [label, alarm] : setup.alarms)
        SetAlarm(label, alarm);
    loggedReadings_.clear();
    ShowAlarms();
    PushScene();
    ApplySpan();
}

// None removes the alarm, a known label is updated, a new one is added. An update keeps the
// monitor and runner objects, and with them the fired state and the value shown.
void MeasurementControls::SetAlarm(const std::string& label, std::optional<AlarmSetup> alarm)
{
    if (!alarm) {
        alarms_.erase(label);
    } else if (auto found = alarms_.find(label); found != alarms_.end()) {
        // The rule changes in place: a fired alarm is judged against the new one at the next reading.
        found->second.setup = *alarm;
        found->second.monitor->SetRule(alarm->rule);
        found->second.runner->SetCommand(alarm->actions.command);
    } else {
        // The entry starts with null pointers. Both must be filled before ShowAlarms and PushScene
        // below, which use each alarm's monitor without a test.
        Alarm& added = alarms_[label];
        added.setup = *alarm;
        added.monitor = std::make_unique<AlarmMonitor>(alarm->rule);
        added.runner = std::make_unique<AlarmCommandRunner>(alarm->actions.command);
    }
    ShowAlarms();
    Changed();
}

void MeasurementControls::SetCorrection(const EmissivityCorrection& correction)
{
    correction_ = correction;
    Changed();
}

// None makes the region fall back to the global correction. The regions are edited in place in the
// editor; the overlay has its own scene and learns of it through Changed.
void MeasurementControls::SetRegionCorrection(const std::string& label, std::optional<EmissivityCorrection> correction)
{
    for (MeasurementRegion& region : editor_.MutableRegions())
        if (region.label == label)
            region.correction = correction;
    Changed();
}

void MeasurementControls::SetIsotherm(std::optional<Isotherm> isotherm)
{
    isotherm_ = isotherm;
    Changed();
}

void MeasurementControls::SetSpan(std::optional<FixedSpan> span)
{
    span_ = span;
    // The scene holds no span, so this goes to the thermal view directly instead of through
    // Changed.
    ApplySpan();
    Save();
}

void MeasurementControls::ApplySpan()
{
    if (hooks_.spanOverridden && hooks_.spanOverridden())
        return;  // one span for all the wall's tiles holds
    // A span is turned into counts with the present scale. Because OnTick repeats this, the counts
    // follow a change of scale, and the camera's own span returns within about one tick after an
    // override ends.
    thermal_->SetFixedSpan(span_ ? SpanCounts(*span_, thermal_->Scale()) : std::nullopt);
}

bool MeasurementControls::IsFired(const std::string& label) const
{
    const auto found = alarms_.find(label);
    return found != alarms_.end() && found->second.monitor->IsFired();
}

void MeasurementControls::AskAlarmOfSelected()
{
    const std::string label = editor_.Selected();
    if (label.empty()) {
        window_.statusBar()->showMessage(QStringLiteral("Select a region first (click it on the picture)"), 4000);
        return;
    }
    const auto found = alarms_.find(label);
    const std::optional<AlarmSetup> current =
        found == alarms_.end() ? std::nullopt : std::optional<AlarmSetup>(found->second.setup);
    if (const auto choice = AskAlarm(&window_, QString::fromStdString(label), current, Unit()))
        SetAlarm(label, choice->enabled ? std::optional(choice->setup) : std::nullopt);
}

void MeasurementControls::AskCorrectionOfSelected()
{
    MeasurementRegion* region = editor_.SelectedRegion();
    if (!region) {
        window_.statusBar()->showMessage(QStringLiteral("Select a region first (click it on the picture)"), 4000);
        return;
    }
    // Label and correction are copied before the dialog opens. Timer ticks can still run while it
    // is open and may replace the regions, so the region pointer is not used afterwards.
    const std::string label = region->label;
    const EmissivityCorrection current = region->correction.value_or(correction_);
    if (const auto choice =
            AskCorrection(&window_, QString::fromStdString(label), current, region->correction.has_value(), Unit()))
        SetRegionCorrection(label, choice->own ? std::optional(choice->correction) : std::nullopt);
}

void MeasurementControls::OnTick()
{
    const std::string identity = hooks_.cameraIdentity ? hooks_.cameraIdentity() : std::string();
    // An empty identity leaves the setup in force alone; only a different camera causes a load.
    if (!identity.empty() && identity != identity_)
        Load(identity);
    ApplySpan();
    const bool corrected = !correction_.IsIdentity();
    correctionPane_->setVisible(corrected);
    if (corrected)
        correctionPane_->setText(QString::fromStdString(CorrectionText(correction_)));
    const MeasuredFrame frame = overlay_->Latest();
    // Only the latest frame is looked at, and only once. Frames that came and went between two
    // ticks are not judged.
    if (frame.serial == judgedSerial_)
        return;
    // Noted before the test for counts, so a frame without them is not taken up again at the next
    // tick.
    judgedSerial_ = frame.serial;
    if (!frame.hasCounts)
        return;
    LogReadings(frame);
    Judge(frame);
    ShowProfile(frame);
}

void MeasurementControls::LogReadings(const MeasuredFrame& frame)
{
    // Leaves before any text is built, as formatting each region on every new frame would be
    // wasted with debug off.
    if (!lcMeasure().isDebugEnabled())
        return;
    for (const RegionReading& reading : frame.readings) {
        const std::string line = ReadingLine(reading, frame).toStdString();
        // A label seen for the first time gets an empty entry, which differs from the line, so its
        // first reading is logged. The comparison is of text: a change too small to show in the
        // printed digits logs nothing.
        std::string& logged = loggedReadings_[reading.label];
        if (line != logged)
            qCDebug(lcMeasure).noquote() << "region" << QString::fromStdString(line);
        logged = line;
    }
}

void MeasurementControls::Judge(const MeasuredFrame& frame)
{
    bool changed = false;
    for (const RegionReading& reading : frame.readings) {
        const auto found = alarms_.find(reading.label);
        if (found == alarms_.end())
            continue;
        Alarm& alarm = found->second;
        // Observe moves the monitor's state on, so each reading should reach it once; the serial
        // test in OnTick sees to that.
        const AlarmTransition transition = alarm.monitor->Observe(reading);
        if (transition.kind == AlarmTransition::Kind::None)
            continue;
        changed = true;
        const std::string text = Text(transition.value, reading, frame).toStdString();
        LogAlarmTransition(reading.label, transition.kind, text, QDateTime::currentDateTime());
        if (transition.kind == AlarmTransition::Kind::Fired) {
            // Set before Fire, which passes it to the command. It stays the value at the moment of
            // firing, not the current one.
            alarm.firedValue = text;
            Fire(reading.label, transition.value, frame);
        }
    }
    if (changed) {
        ShowAlarms();
        // Not Changed: the fired state is shown but is no part of the saved setup.
        PushScene();
    }
}

// Acts in the order snapshot, recording, command. The label must have an alarm, since at() throws
// otherwise; Judge calls this only for one it has just found. The value is read from firedValue,
// so the other arguments go unnamed.
void MeasurementControls::Fire(const std::string& label, const ReadingValue&, const MeasuredFrame&)
{
    Alarm& alarm = alarms_.at(label);
    const AlarmActions& actions = alarm.setup.actions;
    if (actions.snapshot && hooks_.snapshot)
        hooks_.snapshot();
    if (actions.recordSeconds > 0) {
        const bool local = hooks_.localCamera && hooks_.localCamera();
        // Tested first, so a running recording is neither restarted nor prolonged, whoever started
        // it.
        if (hooks_.recording && hooks_.recording()) {
            qCInfo(lcAlarm).noquote() << "alarm" << QString::fromStdString(label)
                                      << "would record, but a recording is already running: nothing started";
        } else if (local && !actions.recordLocal) {
            qCInfo(lcAlarm).noquote() << "alarm" << QString::fromStdString(label)
                                      << "does not record: a local camera records only when the alarm allows it";
        } else if (hooks_.startRecording) {
            qCInfo(lcAlarm).noquote() << "alarm" << QString::fromStdString(label) << "records for"
                                      << actions.recordSeconds << "s";
            hooks_.startRecording();
            recordingOurs_ = true;
            // The delay is in milliseconds: 30 s gives 30000. With this as context, Qt drops the
            // call if the object is gone by then.
            QTimer::singleShot(actions.recordSeconds * 1000, this, [this] {
                if (recordingOurs_ && hooks_.stopRecording)
                    hooks_.stopRecording();
                recordingOurs_ = false;
            });
        }
    }
    // Runs whichever way the recording was decided above.
    if (!actions.command.IsEmpty())
        alarm.runner->Run({label, alarm.firedValue, QDateTime::currentDateTime()});
}

// Builds the pane's text afresh from all alarms, in label order as the map keeps them. One fired
// alarm reads, for example, "ALARM Bx1 41.20 °C"; with none fired the pane is hidden.
void MeasurementControls::ShowAlarms()
{
    QStringList fired;
    for (const auto& [label, alarm] : alarms_)
        if (alarm.monitor->IsFired())
            fired << QStringLiteral("%1 %2").arg(QString::fromStdString(label), QString::fromStdString(alarm.firedValue));
    alarmPane_->setVisible(!fired.isEmpty());
    alarmPane_->setText(fired.isEmpty() ? QString() : QStringLiteral("ALARM ") + fired.join(QStringLiteral(", ")));
}

void MeasurementControls::ShowProfile(const MeasuredFrame& frame)
{
    if (!dock_->isVisible())
        return;
    const RegionReading* line = nullptr;
    for (const RegionReading& reading : frame.readings) {
        if (reading.kind != RegionKind::Line)
            continue;
        // The first line found stands in until the selected one turns up. With Ln1 and Ln2, Ln2
        // replaces Ln1 only when it is selected; with no line selected, Ln1 stays.
        if (!line || reading.label == editor_.Selected())
            line = &reading;
    }
    // The choice is made before this test, so a selected line outside the frame clears the plot
    // even if another line is inside it.
    if (!line || !line->inFrame) {
        plot_->Clear(QStringLiteral("No line on the picture"));
        return;
    }
    plot_->SetProfile(QString::fromStdString(line->label), line->profile,
                      QStringLiteral("min ") + Text(line->minimum, *line, frame),
                      QStringLiteral("max ") + Text(line->maximum, *line, frame));
}
