/*
 * Ties the palette, gain and unit commands, the pointer read-out and the stream figures to the
 * thermal view of one capture. A choice goes into the thermal view first, and Save then copies it
 * from there to the settings. The timer tick notices when the capture starts running and asks for
 * the temperature scale, whose answer arrives through a callback. Choices, scale changes and ticks
 * of a running capture all end in ShowPointer, which rebuilds the pointer text from the last
 * remembered position.
 */
#include "ThermalControls.h"

#include "CChildView.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"
#include "FrameRateControl.h"
#include "ICameraResources.h"
#include "UiLog.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

namespace {

struct PaletteCommand {
    std::uint32_t id;
    ThermalPalette palette;
};
// Load finds the menu entry by the palette's numeric value, so the rows have to stand in the order
// of the ThermalPalette values.
constexpr PaletteCommand kPaletteCommands[] = {
    {ThermalCommandId::PaletteWhiteHot, ThermalPalette::WhiteHot},
    {ThermalCommandId::PaletteBlackHot, ThermalPalette::BlackHot},
    {ThermalCommandId::PaletteIron, ThermalPalette::Iron},
    {ThermalCommandId::PaletteRainbow, ThermalPalette::Rainbow},
};

}  // namespace

ThermalControls::ThermalControls(QObject* parent, QMenu& viewMenu, QStatusBar& bar, CVMR_Capture& capture,
                                 CChildView& view, ICameraResources& resources, std::function<bool()> hasCamera)
    : QObject(parent), capture_(&capture), view_(&view), resources_(&resources), hasCamera_(std::move(hasCamera))
{
    pointerPane_ = new QLabel(&bar);
    pointerPane_->setObjectName(QStringLiteral("pointerPane"));
    pointerPane_->setTextFormat(Qt::PlainText);
    figuresPane_ = new QLabel(&bar);
    figuresPane_->setObjectName(QStringLiteral("figuresPane"));
    figuresPane_->setTextFormat(Qt::PlainText);
    bar.addPermanentWidget(figuresPane_);
    bar.addPermanentWidget(pointerPane_);
    // Must come before Load, which sets the check marks on the actions created here.
    AddCommands(viewMenu);
    Load();
    view_->SetPointerObserver([this](std::optional<QPoint> at) { ShowPointer(at); });
    connect(&timer_, &QTimer::timeout, this, &ThermalControls::OnTick);
    timer_.start(kFiguresPeriodMs);
    // Started together with the timer, so the first tick measures about one period.
    sinceTick_.start();
}

void ThermalControls::Retarget(CVMR_Capture& capture, CChildView& view, ICameraResources& resources)
{
    if (&capture == capture_ && &view == view_ && &resources == resources_)
        return;
    // Done while view_ still points to the old view; otherwise pointer moves over that view would
    // go on changing the pane.
    view_->SetPointerObserver({});
    capture_ = &capture;
    view_ = &view;
    resources_ = &resources;
    // Only this object owns the token, so replacing it makes the weak pointers in pending
    // callbacks expire. Destroying the object has the same effect.
    alive_ = std::make_shared<int>(0);  // answers asked for the camera before are dropped
    view_->SetPointerObserver([this](std::optional<QPoint> at) { ShowPointer(at); });
    wasRunning_ = false;  // the next tick reads the scale of the camera now focused
    pointer_.reset();
    ShowPointer(pointer_);
}

void ThermalControls::AddCommands(QMenu& viewMenu)
{
    viewMenu.addSeparator();
    QMenu* palette = viewMenu.addMenu(QStringLiteral("&Palette"));
    palette->setObjectName(QStringLiteral("paletteMenu"));
    // An action group is exclusive by default: checking one palette unchecks the others.
    palettes_ = new QActionGroup(this);
    for (const PaletteCommand& command : kPaletteCommands) {
        QAction* action = palette->addAction(QString::fromLatin1(ThermalPaletteName(command.palette)));
        action->setProperty("commandId", command.id);
        action->setCheckable(true);
        palettes_->addAction(action);
    }
    equalised_ = viewMenu.addAction(QStringLiteral("&Equalised Gain"));
    equalised_->setProperty("commandId", ThermalCommandId::GainEqualised);
    equalised_->setCheckable(true);
    fahrenheit_ = viewMenu.addAction(QStringLiteral("Degrees &Fahrenheit"));
    fahrenheit_->setProperty("commandId", ThermalCommandId::Fahrenheit);
    fahrenheit_->setCheckable(true);
}

QList<QAction*> ThermalControls::Actions() const
{
    QList<QAction*> all = palettes_->actions();
    all << equalised_ << fahrenheit_;
    return all;
}

// An id that matches no command leaves the thermal view as it is, but the settings are still
// written and the pane refreshed.
void ThermalControls::Choose(std::uint32_t id)
{
    ThermalView& thermal = capture_->Thermal();
    for (const PaletteCommand& command : kPaletteCommands)
        if (command.id == id)
            thermal.SetPalette(command.palette);
    if (id == ThermalCommandId::GainEqualised)
        thermal.SetGainMode(equalised_->isChecked() ? GainMode::Equalised : GainMode::Linear);
    if (id == ThermalCommandId::Fahrenheit)
        thermal.SetFahrenheit(fahrenheit_->isChecked());
    Save();
    ShowPointer(pointer_);
}

void ThermalControls::Load()
{
    QSettings store;
    store.beginGroup(QString::fromLatin1(kGroup));
    const int palette = store.value(QStringLiteral("palette"), 0).toInt();
    // A stored number outside 0 to kThermalPaletteCount - 1 falls back to WhiteHot, so the cast is
    // made only for a value in range. Text that is no number reads as 0.
    const auto chosen = palette >= 0 && palette < kThermalPaletteCount ? static_cast<ThermalPalette>(palette)
                                                                       : ThermalPalette::WhiteHot;
    const bool equalised = store.value(QStringLiteral("equalised"), false).toBool();
    const bool fahrenheit = store.value(QStringLiteral("fahrenheit"), false).toBool();
    ThermalView& thermal = capture_->Thermal();
    thermal.SetPalette(chosen);
    thermal.SetGainMode(equalised ? GainMode::Equalised : GainMode::Linear);
    thermal.SetFahrenheit(fahrenheit);
    // setChecked emits toggled but not triggered, so restoring the marks does not run the
    // commands.
    palettes_->actions().at(static_cast<int>(chosen))->setChecked(true);
    equalised_->setChecked(equalised);
    fahrenheit_->setChecked(fahrenheit);
}

void ThermalControls::Save() const
{
    QSettings store;
    store.beginGroup(QString::fromLatin1(kGroup));
    const ThermalView& thermal = capture_->Thermal();
    store.setValue(QStringLiteral("palette"), static_cast<int>(thermal.Palette()));
    store.setValue(QStringLiteral("equalised"), thermal.Mode() == GainMode::Equalised);
    store.setValue(QStringLiteral("fahrenheit"), thermal.Fahrenheit());
}

void ThermalControls::ReadScale()
{
    if (!hasCamera_()) {
        ApplyScale(TemperatureScale::Signal, false);
        return;
    }
    struct Answers {
        std::optional<std::int32_t> active;
        std::optional<std::int32_t> format;
    };
    // Shared by both callbacks, because they may run after this method has returned.
    auto answers = std::make_shared<Answers>();
    // The first callback may run on another thread, so it captures the shared answers and nothing
    // of this object. The second one uses this object, and only after checking that the token is
    // still alive.
    resources_->Read(
        "temperature scale",
        [answers](ICameraResources& camera) {
            answers->active = camera.ReadIntResource(FrameRateControl::kTlutActive);
            // The format is asked for only when the first answer is there and not zero.
            if (answers->active && *answers->active)
                answers->format = camera.ReadIntResource(FrameRateControl::kTlutFormat);
        },
        [this, answers, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired())
                return;
            // Active 0 counts as a full answer without a format. Active 1 needs the format too,
            // and no answer for active is never enough. The scale is applied in each case; only
            // the signal depends on this.
            const bool told = answers->active && (*answers->active == 0 || answers->format);
            ApplyScale(ScaleFromCamera(answers->active, answers->format), told);
        });
}

void ThermalControls::ApplyScale(TemperatureScale scale, bool told)
{
    // Set before the pane is refreshed, since ShowPointer reads the scale back from the thermal
    // view.
    capture_->Thermal().SetScale(scale);
    ShowPointer(pointer_);
    if (told)
        emit scaleRead(scale);
}

// Goes from client point to frame pixel to count to text. If any step has no value (pointer away,
// no pixel under it, no count), the pane is emptied. The position is kept even then, so that later
// refreshes can try again.
void ThermalControls::ShowPointer(std::optional<QPoint> at)
{
    pointer_ = at;
    const ThermalView& thermal = capture_->Thermal();
    const auto [frameWidth, frameHeight] = thermal.FrameSize();
    const QSize client = view_->ClientSize();
    const std::optional<FramePoint> pixel =
        at ? PixelUnder(at->x(), at->y(), client.width(), client.height(), frameWidth, frameHeight) : std::nullopt;
    const std::optional<std::uint16_t> count = pixel ? thermal.CountAt(pixel->x, pixel->y) : std::nullopt;
    const QString text =
        count ? QString::fromStdString(CountText(*count, thermal.Scale(), thermal.Fahrenheit())) : QString();
    // Logged only when the reading changes, so the repeated refreshes under a still pointer add no
    // lines while the value stays the same.
    if (text != pointerPane_->text() && pixel)
        qCDebug(lcThermal) << "pointer at frame pixel" << pixel->x << pixel->y << "reads" << text;
    pointerPane_->setText(text);
}

void ThermalControls::OnTick()
{
    const bool running = capture_->state() == CVMR_Capture::Running;
    // Restarted on idle ticks as well; otherwise the first tick after a pause would count the
    // whole pause as elapsed time.
    const qint64 elapsed = sinceTick_.restart();
    // Only the change from stopped to running asks the camera, not each tick of a running graph.
    if (running && !wasRunning_) {
        figures_.Reset();
        ReadScale();
    }
    wasRunning_ = running;
    if (!running) {
        figures_.Reset();
        figuresPane_->clear();
        return;
    }
    // Takes the measured time instead of the nominal period, because a timer tick can come late.
    figures_.Update(capture_->Thermal().FramesReceived(), capture_->FramesArrived(), elapsed);
    figuresPane_->setText(QString::fromStdString(figures_.Text()));
    figuresPane_->setToolTip(QString::fromStdString(figures_.Details()));
    ShowPointer(pointer_);  // the scene under a still pointer changes too
}
