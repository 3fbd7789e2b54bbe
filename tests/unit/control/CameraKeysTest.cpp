#include "CameraFamily.h"
#include "CameraKeys.h"
#include "RecordingWriter.h"

#include <gtest/gtest.h>

namespace {

constexpr int F(int n) { return VirtualKey::F1 + n - 1; }

KeyMessage Down(int key, bool repeat = false) { return {true, key, repeat}; }
KeyMessage Up(int key) { return {false, key, false}; }

struct CameraKeysFixture : ::testing::Test {
    CDevice device;
    RecordingWriter writer;
    std::uint32_t now = 10000;
    CameraKeys keys{writer, [this] { return now; }};

    void Use(const Camera& camera)
    {
        Configure(device, camera);
        writer.device = &device;
        writer.writes.clear();
    }
    std::vector<std::string> Press(int key)
    {
        writer.writes.clear();
        keys.HandleCameraKey(Down(key));
        keys.HandleCameraKey(Up(key));
        now += 1000;
        return writer.writes;
    }
};

using Writes = std::vector<std::string>;

std::string Btn(const char* text) { return std::string(".gui.button=\"") + text + "\""; }
std::string Sup(const char* text) { return std::string(".appl.supv.exec=\"") + text + "\""; }

TEST(DetectCameraFamily, ReadsTheModelNumberAtTheSeventhCharacter)
{
    struct Case {
        const char* description;
        bool large;
        bool supervisor;
    };
    const Case cases[] = {
        {"VEXO T777", true, true},
        {"vexo i42", false, true},
        {"VEXO B", false, true},
        {"Vexo T100 (4711)", true, true},
        {"VEXO T99", false, true},
        {"CalorScan T-series", true, true},
        {"CalorScan B2", true, true},
        {"My VEXO T777", false, true},  // the number is read at the seventh character only
        {"VEXO Network Camera", false, false},
        {"CalorScan KR 910", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        CDevice device;
        device.description = c.description;
        EXPECT_EQ(DetectCameraFamily(device), c.large) << c.description;
        EXPECT_EQ(device.supervisorButtons, c.supervisor) << c.description;
    }
    CDevice marked;
    marked.supervisorButtons = true;
    marked.description = "VEXO Network Camera";
    DetectCameraFamily(marked);
    EXPECT_TRUE(marked.supervisorButtons) << "never cleared";
}

// One press and release of each key in each profile, against the writes it must produce.
TEST_F(CameraKeysFixture, KeyTablesPerProfile)
{
    struct Case {
        Camera camera;
        int key;
        Writes writes;
    };
    const Case cases[] = {
        {kOlder, VirtualKey::Up, {Btn("u,p"), Btn("u,r")}},
        {kOlder, VirtualKey::Right, {Btn("r,p"), Btn("r,r")}},
        {kOlder, F(3), {Btn("3,p"), Btn("3,r")}},
        {kOlder, F(1), {Btn("1")}},
        {kOlder, VirtualKey::Return, {Btn("e")}},
        {kOlder, 'S', {Btn("t")}},
        {kOlder, 'A', {}},
        {kOlder, 'F', {Btn("s")}},
        {kOlder, VirtualKey::Tab, {Btn("t")}},
        {kOlder, F(5), {}},
        {kOlder, F(9), {}},
        {kOlderSupervisor, VirtualKey::Up, {Btn("u,p"), Btn("u,r")}},
        {kOlderSupervisor, F(5), {Sup("bt f5")}},
        {kSupervisorLarge, VirtualKey::Escape, {Sup("bt -c")}},
        {kSupervisorLarge, 'S', {Sup("bt f9")}},
        {kSupervisorLarge, VirtualKey::Return, {Sup("bt -e")}},
        {kSupervisorLarge, VirtualKey::Down, {Sup("bt -d")}},
        {kSupervisorLarge, 'A', {Sup("bt -o")}},
        {kSupervisorLarge, F(7), {Sup("bt f7")}},
        {kSupervisorSmall, VirtualKey::Escape, {Sup("bt f2")}},
        {kSupervisorSmall, 'S', {Sup("bt -s")}},
        {kSupervisorSmall, VirtualKey::Return, {Sup("bt f1")}},
        {kTelnetSmall, VirtualKey::Up, {Btn("-u")}},
        {kTelnetSmall, VirtualKey::Return, {Btn("f1")}},
        {kTelnetSmall, F(6), {Btn("f6")}},
        {kPlainNewer, VirtualKey::Up, {Btn("u")}},
        {kPlainNewer, F(1), {Btn("u1")}},
        {kPlainNewer, F(3), {}},
        {kPlainNewer, F(5), {Btn("-A")}},
        {kPlainNewer, 'A', {Btn("-A")}},
        {kPlainNewer, 'S', {".services.store.commit=1"}},
        {kPlainNewer, 'N', {Btn("-c")}},
        {kPlainNewer, 'Y', {Btn("-e")}},
        {kPlainNewer, F(7), {}},
        {kPlainNewer, 'Q', {}},
    };
    for (const Case& c : cases) {
        Use(c.camera);
        EXPECT_EQ(Press(c.key), c.writes) << c.camera.name << " key " << c.key;
    }
}

TEST_F(CameraKeysFixture, OnlyTheFocusKeysAreHandled)
{
    Use(kPlainNewer);
    EXPECT_FALSE(keys.HandleCameraKey(Down(VirtualKey::Up)));
    EXPECT_FALSE(keys.HandleCameraKey(Up(VirtualKey::Up)));
    EXPECT_TRUE(keys.HandleCameraKey(Down(F(9))));
    EXPECT_TRUE(keys.HandleCameraKey(Down(F(11))));
    EXPECT_TRUE(keys.HandleCameraKey(Up(F(11))));
    EXPECT_FALSE(keys.HandleCameraKey(Up('Q'))) << "no focus key pressed since the last check";

    Use(kOlder);
    EXPECT_FALSE(keys.HandleCameraKey(Down(F(9))));
    EXPECT_TRUE(writer.writes.empty()) << "F9 on an older camera sends nothing";

    writer.device = nullptr;
    EXPECT_FALSE(keys.HandleCameraKey(Down(F(11))));
    EXPECT_TRUE(writer.writes.empty());
}

// The keys the window keeps from its own shortcuts while a camera is current are exactly those
// that make some camera profile write something.
TEST_F(CameraKeysFixture, CameraTableKeysAreTheKeysThatSendInSomeProfile)
{
    const Camera profiles[] = {kOlder, kOlderSupervisor, kSupervisorLarge, kSupervisorSmall, kTelnetSmall, kPlainNewer};
    for (int key = 1; key < 0x100; ++key) {
        bool sends = false;
        for (const Camera& camera : profiles) {
            Use(camera);
            sends = sends || !Press(key).empty();
        }
        EXPECT_EQ(IsCameraTableKey(key), sends) << "key 0x" << std::hex << key;
    }
    // Keys the window uses or keeps for itself: Ctrl+R (Scan Again), F8, Page Up and Page Down.
    for (int key : {int('R'), F(8), 0x21, 0x22})
        EXPECT_FALSE(IsCameraTableKey(key)) << "key 0x" << std::hex << key;
}

TEST_F(CameraKeysFixture, HeldFocusKeyWritesEachRepeatAndStopsOnceOnRelease)
{
    Use(kPlainNewer);
    keys.HandleCameraKey(Down(F(11)));
    keys.HandleCameraKey(Down(F(11), true));
    keys.HandleCameraKey(Down(F(11), true));
    keys.HandleCameraKey(Up(F(11)));
    keys.HandleCameraKey(Up('Q'));  // a later release stops nothing more
    EXPECT_EQ(writer.writes, (Writes{".system.focus.speed=50", ".system.focus.speed=50", ".system.focus.speed=50",
                                     ".system.focus.speed=0"}));

    Use(kOlder);
    keys.HandleCameraKey(Down(F(12)));
    EXPECT_TRUE(keys.HandleCameraKey(Up(F(12))));
    EXPECT_EQ(writer.writes, (Writes{".image.focus.motor=-50", ".image.focus.motor=0"}));
}

TEST_F(CameraKeysFixture, AutoRepeatOfNavigationKeysIsThrottled)
{
    Use(kPlainNewer);
    keys.HandleCameraKey(Down(VirtualKey::Left));  // first press always goes out
    // Auto-repeat every 30 ms for a second: one more write each time more than 333 ms passed.
    for (int i = 0; i < 33; ++i) {
        now += 30;
        keys.HandleCameraKey(Down(VirtualKey::Left, true));
    }
    EXPECT_EQ(writer.writes.size(), 3u);  // at 0, 360 and 720 ms

    writer.writes.clear();
    now += 10;
    keys.HandleCameraKey(Down(VirtualKey::Left));  // a fresh press is never throttled
    EXPECT_EQ(writer.writes.size(), 1u);
}

// A camera that never answers: every write blocks for the link's 3 s before it gives up.
class MuteCameraWriter : public RecordingWriter {
public:
    static constexpr int kNoAnswer = -1;
    explicit MuteCameraWriter(std::uint32_t& clock) : clock_(clock) {}
    int SetStringResource(const std::string& path, const std::string& text) override
    {
        RecordingWriter::SetStringResource(path, text);
        clock_ += 3000;
        return kNoAnswer;
    }
    int SetIntResource(const std::string& path, std::int32_t value) override
    {
        RecordingWriter::SetIntResource(path, value);
        clock_ += 3000;
        return kNoAnswer;
    }

private:
    std::uint32_t& clock_;
};

TEST(CameraKeysThrottle, RepeatsQueuedBehindABlockedWriteAreDropped)
{
    std::uint32_t now = 5000;
    MuteCameraWriter writer(now);
    CDevice device;
    Configure(device, kPlainNewer);
    writer.device = &device;
    CameraKeys keys(writer, [&now] { return now; });

    // Up held for 1.5 s at 30 repeats a second: the repeats wait behind the first write and
    // reach the keys only once it has given up, all within a few milliseconds.
    keys.HandleCameraKey(Down(VirtualKey::Up));
    for (int i = 0; i < 45; ++i) {
        now += 1;
        keys.HandleCameraKey(Down(VirtualKey::Up, true));
    }
    keys.HandleCameraKey(Up(VirtualKey::Up));
    EXPECT_EQ(writer.writes, (Writes{Btn("u")}));
    EXPECT_EQ(keys.lastButtonTime, 8000u);
}

TEST(CameraKeysThrottle, FocusRepeatsMadeDuringABlockedWriteAreDropped)
{
    std::uint32_t now = 5000;
    MuteCameraWriter writer(now);
    CDevice device;
    Configure(device, kPlainNewer);
    writer.device = &device;
    CameraKeys keys(writer, [&now] { return now; });
    auto f11 = [](bool repeat, std::uint32_t time) { return KeyMessage{true, VirtualKey::F1 + 10, repeat, time}; };

    // F11 held 1.5 s, repeating every 40 ms of key time: the repeats reach the keys only after the
    // first write gave up, and all of them were made while it waited.
    keys.HandleCameraKey(f11(false, 100000));
    for (std::uint32_t time = 100300; time <= 101500; time += 40)
        EXPECT_TRUE(keys.HandleCameraKey(f11(true, time)));
    // A repeat made after the write had returned is written again.
    keys.HandleCameraKey(f11(true, 103100));
    keys.HandleCameraKey(KeyMessage{false, VirtualKey::F1 + 10, false, 103200});
    EXPECT_EQ(writer.writes, (Writes{".system.focus.speed=50", ".system.focus.speed=50", ".system.focus.speed=0"}));
}

TEST_F(CameraKeysFixture, ThrottleIsRightAcrossTheCounterWrap)
{
    Use(kPlainNewer);
    now = 0xFFFFFF00u;
    keys.HandleCameraKey(Down(VirtualKey::Up));
    now = 0x00000010u;  // 272 ms later, after the wrap
    keys.HandleCameraKey(Down(VirtualKey::Up, true));
    EXPECT_EQ(writer.writes.size(), 1u);
    now = 0x00000060u;  // 352 ms after the last handled one
    keys.HandleCameraKey(Down(VirtualKey::Up, true));
    EXPECT_EQ(writer.writes.size(), 2u);
}

TEST_F(CameraKeysFixture, KeysThatSendNothingStillRefreshTheThrottle)
{
    Use(kPlainNewer);
    keys.HandleCameraKey(Down(F(3)));  // plain newer cameras have no F3 button
    EXPECT_TRUE(writer.writes.empty());
    EXPECT_EQ(keys.lastButtonTime, now);

    const std::uint32_t before = keys.lastButtonTime;
    now += 50;
    keys.HandleCameraKey(Down(F(1)));  // not a navigation key: no throttle bookkeeping
    EXPECT_EQ(keys.lastButtonTime, before);
}

TEST_F(CameraKeysFixture, FreezeKeyAlternatesOnNewerCameras)
{
    Use(kPlainNewer);
    Press('F');
    Press('F');
    Use(kPlainNewer);
    Press('F');
    EXPECT_EQ(writer.writes, Writes{".image.state.freeze.set=1"});
    EXPECT_TRUE(keys.keyFreezeState);
}

// F9, S and F start an action in the camera: held, they act once; F11 still writes per repeat.
TEST_F(CameraKeysFixture, HeldActionKeysActOncePerPress)
{
    struct Case {
        Camera camera;
        int key;
        Writes once;
        bool handled;
    };
    const Case cases[] = {
        {kPlainNewer, F(9), {".system.focus.autofull=1"}, true},
        {kPlainNewer, 'S', {".services.store.commit=1"}, false},
        {kPlainNewer, 'F', {".image.state.freeze.set=1"}, false},
        {kOlder, 'S', {Btn("t")}, false},
        {kOlder, 'F', {Btn("s")}, false},
        {kSupervisorLarge, 'S', {Sup("bt f9")}, false},
    };
    for (const Case& c : cases) {
        Use(c.camera);
        keys.keyFreezeState = false;
        EXPECT_EQ(keys.HandleCameraKey(Down(c.key)), c.handled) << c.camera.name << " " << c.key;
        for (int i = 0; i < 36; ++i) {
            now += 30;
            EXPECT_EQ(keys.HandleCameraKey(Down(c.key, true)), c.handled) << c.camera.name << " " << c.key;
        }
        keys.HandleCameraKey(Up(c.key));
        EXPECT_EQ(writer.writes, c.once) << c.camera.name << " " << c.key;
        EXPECT_TRUE(keys.keyFreezeState == (c.key == 'F' && c.camera.useFrameHeader == 1)) << "toggled once";
    }
}

// A refused or unanswered key press is told once per run of failures on the current device.
TEST_F(CameraKeysFixture, FailedKeyPressesAreToldOncePerRun)
{
    std::vector<std::string> told;
    keys.SetFailureListener([&told](const std::string& text) { told.push_back(text); });
    Use(kPlainNewer);
    device.address = "10.77.0.2";
    const auto pressWith = [&](int result) {
        writer.result = result;
        Press(VirtualKey::Up);
    };

    pressWith(-1);
    pressWith(-1);
    pressWith(160);  // still the same run
    EXPECT_EQ(told, (std::vector<std::string>{"IR Camera (10.0.0.2) does not answer the keys"}));

    pressWith(0);  // accepted: the run ends
    pressWith(160);
    EXPECT_EQ(told.back(), "IR Camera (10.0.0.2) refused the key (code 160)");
    EXPECT_EQ(told.size(), 2u);

    keys.OnDeviceSelected();  // chosen again: told again
    pressWith(160);
    EXPECT_EQ(told.size(), 3u);

    CDevice other;
    Configure(other, kOlder);
    other.description = "";
    other.address = "10.77.0.9";
    writer.device = &other;
    pressWith(-1);  // another device: told at once
    EXPECT_EQ(told.back(), "10.77.0.9 does not answer the keys");

    writer.result = -1;
    writer.device = &device;
    keys.HandleCameraKey(Down(F(11)));
    keys.HandleCameraKey(Up(F(11)));
    keys.SaveImageInCamera();
    EXPECT_EQ(told.size(), 5u) << "focus and save writes count like the buttons";
}

TEST_F(CameraKeysFixture, SaveImageInCameraPerProfile)
{
    const std::pair<Camera, Writes> cases[] = {
        {kOlder, {Btn("t")}},
        {kSupervisorLarge, {Sup("bt f9")}},
        {kSupervisorSmall, {Sup("bt -s")}},
        {kTelnetSmall, {Btn("-s")}},
        {kPlainNewer, {}},
    };
    for (const auto& [camera, writes] : cases) {
        Use(camera);
        keys.SaveImageInCamera();
        EXPECT_EQ(writer.writes, writes) << camera.name;
    }
    writer.device = nullptr;
    writer.writes.clear();
    keys.SaveImageInCamera();
    EXPECT_TRUE(writer.writes.empty());
}

}  // namespace
