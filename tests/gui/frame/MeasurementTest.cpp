#include "CChildView.h"
#include "MeasurementControls.h"
#include "PictureArea.h"
#include "ThermalAnnotation.h"
#include "ThermalView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::uint16_t kRoom = 29315;  // 20 °C in 0.01 K
constexpr std::uint16_t kHot = 31315;   // 40 °C

// The window's measuring parts around a bare thermal view: frames are mapped by the test, the
// hooks count what the alarms ask for.
class Fixture {
public:
    Fixture()
    {
        window.setCentralWidget(view);
        hooks.cameraIdentity = [this] { return identity; };
        hooks.localCamera = [this] { return local; };
        hooks.snapshot = [this] { ++snapshots; };
        hooks.recording = [this] { return recording; };
        hooks.startRecording = [this] { ++recordingsStarted; };
        hooks.stopRecording = [] {};
        thermal.SetScale(TemperatureScale::CentiKelvin);
        controls = new MeasurementControls(window, *window.menuBar()->addMenu(QStringLiteral("&View")),
                                           *window.statusBar(), thermal, *view, hooks);
        view->resize(kWidth * 2 + 2 * view->frameWidth(), kHeight * 2 + 2 * view->frameWidth());
        counts.assign(static_cast<std::size_t>(kWidth) * kHeight, kRoom);
        picture.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
    }
    // Maps the counts as the sink would, and lets the controls judge the readings.
    void ShowFrame()
    {
        thermal.Map(counts.data(), kWidth, kHeight, kWidth * 2, reinterpret_cast<std::uint8_t*>(picture.data()),
                    kWidth * 4);
        controls->OnTick();
    }
    std::uint16_t& Count(int x, int y) { return counts[static_cast<std::size_t>(y) * kWidth + x]; }
    std::uint32_t Pixel(int x, int y) const { return picture[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF; }
    // The point of the view over frame pixel (x, y).
    QPoint ViewPoint(int x, int y) const
    {
        const QSize client = view->ClientSize();
        const PixelRect shown = LetterboxRect(kWidth, kHeight, client.width(), client.height());
        return view->contentsRect().topLeft() +
               QPoint(shown.x + (2 * x + 1) * shown.width / (2 * kWidth), shown.y + (2 * y + 1) * shown.height / (2 * kHeight));
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held)
    {
        const QPoint at = ViewPoint(x, y);
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void Drag(int x1, int y1, int x2, int y2)
    {
        Mouse(QEvent::MouseButtonPress, x1, y1, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (x1 + x2) / 2, (y1 + y2) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, x2, y2, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, x2, y2, Qt::NoButton);
    }
    ~Fixture() { delete controls; }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const MeasurementRegion& region : controls->Editor().Regions())
            labels.push_back(region.label);
        return labels;
    }

    ThermalView thermal;
    QMainWindow window;
    CChildView* view = new CChildView;
    MeasurementHooks hooks;
    MeasurementControls* controls = nullptr;
    std::vector<std::uint16_t> counts;
    std::vector<std::uint32_t> picture;
    std::string identity = "serial-A";
    bool local = false;
    bool recording = false;
    int snapshots = 0;
    int recordingsStarted = 0;
};

AlarmSetup MaximumAbove(double celsius, int recordSeconds = 0, bool recordLocal = false)
{
    AlarmSetup alarm;
    alarm.rule = {AlarmCondition::MaximumAbove, celsius + 273.15, 0.5, std::chrono::milliseconds(0)};
    alarm.actions.snapshot = true;
    alarm.actions.recordSeconds = recordSeconds;
    alarm.actions.recordLocal = recordLocal;
    return alarm;
}

}  // namespace

class MeasurementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    void init() { QSettings().clear(); }
    void mouseDrawsMovesAndDeletesRegions();
    void regionsReadTheFramesCountsAndShowUnavailableWithout();
    void draggingTheColourBarFixesTheSpan();
    void setupIsKeptPerCamera();
    void setupSurvivesItsText();
    void alarmFiresOnceActsAndClears_data();
    void alarmFiresOnceActsAndClears();

private:
    QTemporaryDir config_;
};

// Drawing with each tool, moving by dragging a region, deleting the selected one; labels count
// within their kind and a deleted label is the next one given.
void MeasurementTest::mouseDrawsMovesAndDeletesRegions()
{
    Fixture f;
    f.ShowFrame();  // the frame size is known from the first frame
    f.controls->ActionNamed(QStringLiteral("toolBox"))->trigger();
    f.Drag(40, 30, 80, 60);
    f.controls->ActionNamed(QStringLiteral("toolSpot"))->trigger();
    f.Drag(200, 100, 200, 100);
    f.Drag(220, 100, 220, 100);
    f.controls->ActionNamed(QStringLiteral("toolLine"))->trigger();
    f.Drag(10, 200, 300, 210);
    f.Drag(150, 150, 150, 150);  // a line without length is dropped
    QCOMPARE(f.Labels(), (std::vector<std::string>{"Bx1", "Sp1", "Sp2", "Li1"}));
    QCOMPARE(std::get<BoxRegion>(f.controls->Editor().Regions()[0].shape), (BoxRegion{40, 30, 41, 31}));
    QCOMPARE(std::get<LineRegion>(f.controls->Editor().Regions()[3].shape), (LineRegion{10, 200, 300, 210}));

    // A press inside the box grabs it whatever the tool: it moves by the drag.
    f.Drag(50, 40, 60, 45);
    QCOMPARE(f.controls->Editor().Selected(), std::string("Bx1"));
    QCOMPARE(std::get<BoxRegion>(f.controls->Editor().Regions()[0].shape), (BoxRegion{50, 35, 41, 31}));
    // Dragged past the frame's edge it stays whole inside.
    f.Drag(220, 100, 400, 100);
    QCOMPARE(std::get<SpotRegion>(f.controls->Editor().Regions()[2].shape).x, kWidth - 1);

    QCOMPARE(f.controls->ActionNamed(QStringLiteral("deleteRegion"))->shortcut(), QKeySequence(QKeySequence::Delete));
    f.Drag(200, 100, 200, 100);  // selects Sp1
    f.controls->ActionNamed(QStringLiteral("deleteRegion"))->trigger();
    QCOMPARE(f.Labels(), (std::vector<std::string>{"Bx1", "Sp2", "Li1"}));
    QVERIFY(!f.controls->DeleteSelected());  // nothing selected any more
    f.controls->ActionNamed(QStringLiteral("toolSpot"))->trigger();
    f.Drag(100, 200, 100, 200);
    QCOMPARE(f.Labels().back(), std::string("Sp1"));

    // With no tool a press beside every region deselects and draws nothing.
    f.controls->ActionNamed(QStringLiteral("toolNone"))->trigger();
    f.Drag(300, 20, 310, 30);
    QCOMPARE(f.Labels().size(), std::size_t(4));
    QVERIFY(f.controls->Editor().Selected().empty());
}

// The readings are the counts' (not the picture's): the hottest pixel of a box and its place;
// the box is drawn into the frame; a frame without counts draws it grey and reads nothing.
void MeasurementTest::regionsReadTheFramesCountsAndShowUnavailableWithout()
{
    Fixture f;
    f.Count(100, 50) = kHot;
    f.Count(90, 45) = kRoom - 500;
    f.ShowFrame();
    f.controls->ActionNamed(QStringLiteral("toolBox"))->trigger();
    f.Drag(80, 40, 120, 70);
    f.ShowFrame();
    const MeasuredFrame frame = f.controls->Overlay().Latest();
    QVERIFY(frame.hasCounts);
    QCOMPARE(frame.readings.size(), std::size_t(1));
    const RegionReading& box = frame.readings.front();
    QCOMPARE(*box.maximum, 313.15);
    QCOMPARE(*box.minimum, 288.15);
    QCOMPARE(box.hottest.x, 100);
    QCOMPARE(box.hottest.y, 50);
    QVERIFY(f.Pixel(80, 55) != f.Pixel(70, 55));  // the outline over the plain background

    std::vector<std::uint32_t> other(static_cast<std::size_t>(kWidth) * kHeight, 0x00203040);
    f.thermal.PaintWithoutCounts(reinterpret_cast<std::uint8_t*>(other.data()), kWidth, kHeight, kWidth * 4);
    QVERIFY(!f.controls->Overlay().Latest().hasCounts);
    QCOMPARE(other[55 * kWidth + 80] & 0xFFFFFF, 0x969696u);  // grey: unavailable
    QCOMPARE(f.Labels().size(), std::size_t(1));             // and kept
}

// A drag on the upper half of the colour bar moves the span's high end down to where the button
// comes up (the low end stays at the automatic range's); the thermal view maps through it.
void MeasurementTest::draggingTheColourBarFixesTheSpan()
{
    Fixture f;
    for (int x = 0; x < kWidth; ++x)
        f.Count(x, 0) = kHot;  // a range of 20 to 40 °C
    f.ShowFrame();
    f.ShowFrame();
    const GainRange automatic = *f.controls->Overlay().Latest().range;
    const ColourBarPlace bar = ColourBarOf(kWidth, kHeight);
    const int middle = (bar.top + bar.bottom) / 2;
    f.controls->ActionNamed(QStringLiteral("toolBox"))->trigger();  // the bar is no place for a box
    f.Drag(bar.left + 2, bar.top + 2, bar.left + 2, middle);
    QVERIFY(f.controls->Editor().Regions().empty());
    const std::optional<FixedSpan> span = f.controls->Setup().span;
    QVERIFY(span && span->kelvin);
    QCOMPARE(span->low, *CountToKelvin(static_cast<std::uint16_t>(automatic.low), TemperatureScale::CentiKelvin));
    const double middleKelvin = (automatic.low + automatic.high) / 2 / 100;
    QVERIFY2(std::abs(span->high - middleKelvin) < 0.5, qPrintable(QString::number(span->high)));
    QCOMPARE(f.thermal.FixedSpan()->high, std::round(span->high * 100));
}

// Each camera has its own regions, alarms, isotherm, emissivity and span; they come back when
// the camera is current again, also after the window was made anew.
void MeasurementTest::setupIsKeptPerCamera()
{
    {
        Fixture f;
        f.ShowFrame();
        QCOMPARE(f.controls->CameraLoaded(), std::string("serial-A"));
        f.controls->ActionNamed(QStringLiteral("toolBox"))->trigger();
        f.Drag(10, 10, 40, 40);
        f.controls->SetAlarm("Bx1", MaximumAbove(30));
        f.controls->SetIsotherm(Isotherm{IsothermBand::Between, 300, 310});
        f.controls->SetCorrection({0.9, 280});
        f.controls->SetSpan(FixedSpan{290, 300, true});
        f.ShowFrame();
        QCOMPARE(f.thermal.FixedSpan()->low, 29000.0);

        f.identity = "/dev/video0";  // another camera, never set up
        f.ShowFrame();
        QVERIFY(f.controls->Editor().Regions().empty());
        QVERIFY(!f.controls->Setup().isotherm);
        QVERIFY(!f.thermal.FixedSpan());
        f.controls->ActionNamed(QStringLiteral("toolSpot"))->trigger();
        f.Drag(5, 5, 5, 5);
    }
    Fixture again;
    again.ShowFrame();
    const MeasurementSetup a = again.controls->Setup();
    QCOMPARE(a.regions.size(), std::size_t(1));
    QCOMPARE(std::get<BoxRegion>(a.regions[0].shape), (BoxRegion{10, 10, 31, 31}));
    QCOMPARE(a.alarms.at("Bx1").rule.threshold, 303.15);
    QCOMPARE(a.isotherm->upper, 310.0);
    QCOMPARE(a.correction, (EmissivityCorrection{0.9, 280}));
    QCOMPARE(a.span->high, 300.0);
    again.identity = "/dev/video0";
    again.ShowFrame();
    QCOMPARE(again.Labels(), std::vector<std::string>{"Sp1"});
}

// The stored text reads back as written, a region's own correction and an alarm's command words
// included; entries that do not parse are left out, not guessed.
void MeasurementTest::setupSurvivesItsText()
{
    MeasurementSetup setup;
    setup.regions = {{SpotRegion{3, 4, true}, "Sp1", EmissivityCorrection{0.5, 250}},
                     {LineRegion{1, 2, 30, 40}, "Li1", std::nullopt}};
    AlarmSetup alarm = MaximumAbove(50, 10, true);
    alarm.rule.condition = AlarmCondition::MinimumBelow;
    alarm.rule.dwell = std::chrono::milliseconds(1500);
    alarm.actions.command = {"/usr/bin/logger", {"two words", "$HOME;rm"}};
    setup.alarms["Li1"] = alarm;
    setup.spotMean = true;
    setup.isotherm = Isotherm{IsothermBand::Below, 0, 4000};
    setup.span = FixedSpan{100, 9000, false};
    const MeasurementSetup back = SetupFromJson(SetupToJson(setup));
    QCOMPARE(back.regions.size(), std::size_t(2));
    QCOMPARE(std::get<SpotRegion>(back.regions[0].shape), (SpotRegion{3, 4, true}));
    QCOMPARE(*back.regions[0].correction, (EmissivityCorrection{0.5, 250}));
    QVERIFY(!back.regions[1].correction);
    const AlarmSetup& read = back.alarms.at("Li1");
    QCOMPARE(read.rule.condition, AlarmCondition::MinimumBelow);
    QCOMPARE(read.rule.dwell.count(), 1500);
    QCOMPARE(read.actions.recordSeconds, 10);
    QVERIFY(read.actions.recordLocal);
    QCOMPARE(read.actions.command.arguments, (std::vector<std::string>{"two words", "$HOME;rm"}));
    QCOMPARE(back.isotherm->band, IsothermBand::Below);
    QVERIFY(!back.span->kelvin);

    const QByteArray broken =
        R"({"regions":[{"kind":"box","label":"Bx1","x":1,"y":1,"width":0,"height":5},{"kind":"oval","label":"Ov1"},)"
        R"({"kind":"spot","x":1,"y":1}],"emissivity":0.01,"isotherm":{"band":"sideways"}})";
    const MeasurementSetup empty = SetupFromJson(broken);
    QVERIFY(empty.regions.empty());
    QCOMPARE(empty.correction, EmissivityCorrection{});
    QVERIFY(!empty.isotherm);
    QCOMPARE(SetupKey("/dev/video0"), QStringLiteral("%2Fdev%2Fvideo0"));
}

void MeasurementTest::alarmFiresOnceActsAndClears_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("recordLocal");
    QTest::addColumn<bool>("alreadyRecording");
    QTest::addColumn<int>("recordingsStarted");
    QTest::newRow("network camera records") << false << false << false << 1;
    QTest::newRow("a recording running: none started") << false << false << true << 0;
    QTest::newRow("local camera, not allowed: no recording") << true << false << false << 0;
    QTest::newRow("local camera, allowed: records") << true << true << false << 1;
}

// Fires at the first frame past the threshold and only once while the value stays there: one
// snapshot, the recording as the rules say, the mark on the region and in the status bar; a
// threshold raised above the value clears it.
void MeasurementTest::alarmFiresOnceActsAndClears()
{
    QFETCH(bool, local);
    QFETCH(bool, recordLocal);
    QFETCH(bool, alreadyRecording);
    QFETCH(int, recordingsStarted);
    Fixture f;
    f.local = local;
    f.recording = alreadyRecording;
    f.ShowFrame();
    f.controls->ActionNamed(QStringLiteral("toolBox"))->trigger();
    f.Drag(80, 40, 120, 70);
    f.controls->SetAlarm("Bx1", MaximumAbove(30, 5, recordLocal));
    f.ShowFrame();
    QVERIFY(!f.controls->IsFired("Bx1"));
    f.Count(100, 50) = kHot;
    for (int i = 0; i < 3; ++i)
        f.ShowFrame();
    QVERIFY(f.controls->IsFired("Bx1"));
    QCOMPARE(f.snapshots, 1);
    QCOMPARE(f.recordingsStarted, recordingsStarted);
    QVERIFY(f.controls->AlarmPane()->isVisibleTo(&f.window));
    QVERIFY(f.controls->AlarmPane()->text().contains(QStringLiteral("Bx1 40.00 °C")));
    QCOMPARE(f.controls->Overlay().Scene().fired, std::vector<std::string>{"Bx1"});

    f.controls->SetAlarm("Bx1", MaximumAbove(45));
    f.ShowFrame();
    QVERIFY(!f.controls->IsFired("Bx1"));
    QVERIFY(!f.controls->AlarmPane()->isVisibleTo(&f.window));
    QVERIFY(f.controls->Overlay().Scene().fired.empty());
    QCOMPARE(f.snapshots, 1);
}

QTEST_MAIN(MeasurementTest)
#include "MeasurementTest.moc"
