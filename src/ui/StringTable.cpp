/*
 * Looks command ids up in one fixed table. Text returns the whole entry, and Prompt and ToolTip
 * each cut their half out of that result, so an unknown id gives an empty string from all three.
 */
#include "StringTable.h"

#include <map>

namespace {

const std::map<std::uint32_t, const char*>& Strings()
{
    // Built on the first call and then kept; the values point to string literals, so nothing has
    // to be freed.
    static const std::map<std::uint32_t, const char*> strings = {
        {32771, "Play\nPlay"},
        {32772, "Stop\nStop"},
        {32774, "Auto focus\nAuto focus"},
        {32775, "Focus far\nFocus far"},
        {32776, "Focus near\nFocus near"},
        {32777, "Snapshot from video stream\nSnapshot"},
        {32778, "Look for cameras switched on since the last scan\nScan again"},
        {32779, "Start capture video\nStart capture"},
        {32780, "Stop capture video\nStop capture"},
        {32782, "Toggle auto/manual adjust\nAuto/manual adjust"},
        {32783, "Freeze camera image\nFreeze camera image"},
        {32784, "Save image in camera\nSave image in camera"},
        {1000, "Select video format\nSelect video format"},
        {1012, "Select video frame rate\nSelect video frame rate"},
        {57664, "Display program information, version number and copyright\nAbout"},
        {57665, "Quit the application; prompts to save documents\nExit"},
        {59392, "Show or hide the toolbar\nToggle ToolBar"},
        {59393, "Show or hide the status bar\nToggle StatusBar"},
        {57345, "Ready"},
    };
    return strings;
}

}  // namespace

QString StringTable::Text(std::uint32_t id)
{
    const auto found = Strings().find(id);
    return found == Strings().end() ? QString() : QString::fromUtf8(found->second);
}

QString StringTable::Prompt(std::uint32_t id)
{
    return Text(id).section(QLatin1Char('\n'), 0, 0);
}

QString StringTable::ToolTip(std::uint32_t id)
{
    // Entry 57345 is "Ready" with no line break: Prompt gives "Ready", while the second section
    // does not exist and the tip is empty.
    return Text(id).section(QLatin1Char('\n'), 1, 1);
}
