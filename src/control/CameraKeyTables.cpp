/*
 * Maps a virtual key and a camera's button profile to the press to send. KeyDownPress tries three
 * tables in turn, which differ in the profile flags they look at first, and Choose applies that
 * order for the row type found. Releases have their own table, used for older cameras alone. A key
 * without a row gives nullopt, while a known key with nothing to send for this profile gives None,
 * so a caller can tell the two apart.
 */
#include "CameraKeyTables.h"

#include <algorithm>
#include <iterator>

namespace {

using Kind = ButtonPress::Kind;

constexpr ButtonPress None{};
constexpr ButtonPress Button(const char* text) { return {Kind::Button, text}; }
constexpr ButtonPress Supervisor(const char* text) { return {Kind::Supervisor, text}; }
// This press and the next carry no text; their kind alone tells them apart.
constexpr ButtonPress StoreCommit{Kind::StoreCommit, ""};
constexpr ButtonPress KeyFreeze{Kind::KeyFreeze, ""};

// Relies on consecutive function key codes: F(3) is F1 + 2.
constexpr int F(int n) { return VirtualKey::F1 + n - 1; }

// Keys that look at the generation first: older; else supervisor (large, small); else telnet
// (large, small); else a plain newer camera.
struct GenerationFirstRow {
    int key;
    ButtonPress older;
    ButtonPress supervisorLarge, supervisorSmall;
    ButtonPress telnetLarge, telnetSmall;
    ButtonPress plainNewer;
};

// An older camera's ",p" text is a press that needs its ",r" partner in kReleases, so the two
// tables have to change together. Model size matters for Return, Escape and 'S': Return sends "bt
// -e" to a large supervisor model and "bt f1" to a small one.
constexpr GenerationFirstRow kGenerationFirst[] = {
    {VirtualKey::Up, Button("u,p"), Supervisor("bt -u"), Supervisor("bt -u"), Button("-u"), Button("-u"), Button("u")},
    {VirtualKey::Down, Button("d,p"), Supervisor("bt -d"), Supervisor("bt -d"), Button("-d"), Button("-d"), Button("d")},
    {VirtualKey::Left, Button("l,p"), Supervisor("bt -l"), Supervisor("bt -l"), Button("-l"), Button("-l"), Button("l")},
    {VirtualKey::Right, Button("r,p"), Supervisor("bt -r"), Supervisor("bt -r"), Button("-r"), Button("-r"), Button("r")},
    {F(3), Button("3,p"), Supervisor("bt f3"), Supervisor("bt f3"), Button("f3"), Button("f3"), None},
    {F(4), Button("4,p"), Supervisor("bt f4"), Supervisor("bt f4"), Button("f4"), Button("f4"), None},
    {F(1), Button("1"), Supervisor("bt f1"), Supervisor("bt f1"), Button("f1"), Button("f1"), Button("u1")},
    {F(2), Button("2"), Supervisor("bt f2"), Supervisor("bt f2"), Button("f2"), Button("f2"), Button("u2")},
    {VirtualKey::Return, Button("e"), Supervisor("bt -e"), Supervisor("bt f1"), Button("-e"), Button("f1"), Button("-e")},
    {VirtualKey::Escape, Button("c"), Supervisor("bt -c"), Supervisor("bt f2"), Button("-c"), Button("f2"), Button("-c")},
    {'S', Button("t"), Supervisor("bt f9"), Supervisor("bt -s"), Button("f9"), Button("-s"), StoreCommit},
    {'A', None, Supervisor("bt -o"), Supervisor("bt -o"), Button("-o"), Button("-o"), Button("-A")},
};

// Keys that look only at the generation.
struct GenerationOnlyRow {
    int key;
    ButtonPress older;
    ButtonPress newer;
};

// Supervisor and telnet play no part here: Tab sends the plain button "-t" even to a newer
// supervisor camera.
constexpr GenerationOnlyRow kGenerationOnly[] = {
    {VirtualKey::Tab, Button("t"), Button("-t")},
    {'N', Button("c"), Button("-c")},
    {'Y', Button("e"), Button("-e")},
    {'F', Button("s"), KeyFreeze},
};

// Keys that look at supervisor and telnet first: supervisor; else telnet; else newer; else older.
struct ProfileFirstRow {
    int key;
    ButtonPress supervisor;
    ButtonPress telnet;
    ButtonPress newer;
    ButtonPress older;
};

// The generation is looked at last, so a profile with supervisor set gets "bt f5" for F5 even when
// it is not marked newer.
constexpr ProfileFirstRow kProfileFirst[] = {
    {F(5), Supervisor("bt f5"), Button("f5"), Button("-A"), None},
    {F(6), Supervisor("bt f6"), Button("f6"), Button("-A"), None},
    {F(7), Supervisor("bt f7"), Button("f7"), None, None},
};

struct ReleaseRow {
    int key;
    const char* olderRelease;
};

constexpr ReleaseRow kReleases[] = {
    {VirtualKey::Up, "u,r"}, {VirtualKey::Down, "d,r"}, {VirtualKey::Left, "l,r"},
    {VirtualKey::Right, "r,r"}, {F(3), "3,r"}, {F(4), "4,r"},
};

// Returns a pointer into the constant table, or null when the key has no row. With a duplicated
// key the first row wins.
template <typename Row, std::size_t N>
const Row* FindRow(const Row (&rows)[N], int key)
{
    const auto found = std::find_if(std::begin(rows), std::end(rows), [key](const Row& row) { return row.key == key; });
    return found == std::end(rows) ? nullptr : found;
}

ButtonPress Choose(const GenerationFirstRow& row, const ButtonProfile& profile)
{
    // An older camera is settled here, so its supervisor, telnet and size flags have no effect on
    // these keys.
    if (!profile.newer)
        return row.older;
    if (profile.supervisor)
        return profile.largeModel ? row.supervisorLarge : row.supervisorSmall;
    if (profile.telnet)
        return profile.largeModel ? row.telnetLarge : row.telnetSmall;
    return row.plainNewer;
}

ButtonPress Choose(const ProfileFirstRow& row, const ButtonProfile& profile)
{
    if (profile.supervisor)
        return row.supervisor;
    if (profile.telnet)
        return row.telnet;
    return profile.newer ? row.newer : row.older;
}

}  // namespace

std::optional<ButtonPress> KeyDownPress(int virtualKey, const ButtonProfile& profile)
{
    if (const auto* row = FindRow(kGenerationFirst, virtualKey))
        return Choose(*row, profile);
    if (const auto* row = FindRow(kGenerationOnly, virtualKey))
        return profile.newer ? row->newer : row->older;
    if (const auto* row = FindRow(kProfileFirst, virtualKey))
        return Choose(*row, profile);
    return std::nullopt;
}

std::optional<ButtonPress> KeyUpPress(int virtualKey, const ButtonProfile& profile)
{
    const auto* row = FindRow(kReleases, virtualKey);
    // Newer cameras get no release for any key, so their held keys produce presses only.
    if (row == nullptr || profile.newer)
        return std::nullopt;
    return Button(row->olderRelease);
}

bool IsNavigationKey(int virtualKey)
{
    // Navigation keys are whatever has a release row, which takes in F3 and F4 besides the arrows;
    // a new row there widens this answer too.
    return FindRow(kReleases, virtualKey) != nullptr;
}

ButtonPress SaveImagePress(const ButtonProfile& profile)
{
    // Repeats the choices of the 'S' row, so a change to either belongs in both. They differ for a
    // plain newer camera: 'S' gives StoreCommit, this gives None.
    if (!profile.newer)
        return Button("t");
    if (profile.supervisor)
        return profile.largeModel ? Supervisor("bt f9") : Supervisor("bt -s");
    if (profile.telnet)
        return profile.largeModel ? Button("f9") : Button("-s");
    return None;
}

bool IsCameraTableKey(int virtualKey)
{
    // Each table is named here by hand, so a new one has to be added as well. The focus keys are
    // tested separately from the tables.
    return FindRow(kGenerationFirst, virtualKey) != nullptr || FindRow(kGenerationOnly, virtualKey) != nullptr
           || FindRow(kProfileFirst, virtualKey) != nullptr || FindRow(kReleases, virtualKey) != nullptr
           || virtualKey == FocusKey::Auto || virtualKey == FocusKey::Far || virtualKey == FocusKey::Near;
}
