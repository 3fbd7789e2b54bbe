/*
 * Stands between a camera session and the window's bars. Writes to the boxes, buttons and status
 * text are recorded here and passed on to the window while the tile has the focus; reads of boxes
 * and buttons come from the window while focused and from the record otherwise. SetFocused
 * switches between the two, copying the boxes out of the window on loss and replaying the record
 * on gain. Changed tells the listener when the status or the recording text was set.
 */
#include "TilePorts.h"

TilePorts::TilePorts(Window window, bool focused) : window_(std::move(window)), focused_(focused)
{
    // The boxes start as the window's: the temperature box's entries are the window's own, and
    // the session fills the others when it plays.
    for (FormatBox box : kBoxes)
        boxes_[box];
    KeepWindowBoxes();
}

// This one object serves as all four ports, and the recording callback captures it too, so it must
// stay at its address and outlive the session built with them.
CameraSessionPorts TilePorts::Ports(IVideoView* view)
{
    return CameraSessionPorts{*this, *this, *this, *this, view,
                              [this](const std::string& text, const std::string& toolTip) {
                                  recording_ = text;
                                  recordingTip_ = toolTip;
                                  if (focused_ && window_.showRecording)
                                      window_.showRecording(text, toolTip);
                                  Changed();
                              }};
}

void TilePorts::SetFocused(bool focused)
{
    if (focused == focused_)
        return;
    // The boxes are read from the window itself, so the tile losing the focus must be told before
    // the one gaining it; otherwise it would keep the other tile's entries.
    if (!focused)
        KeepWindowBoxes();
    focused_ = focused;
    if (focused)
        ShowKeptState();
}

// Buttons need no copy here: SetButtonState records them even while focused. The boxes do, because
// a choice made in the window does not pass through SelectIndex.
void TilePorts::KeepWindowBoxes()
{
    for (FormatBox box : kBoxes) {
        Box& kept = Kept(box);
        kept.enabled = window_.formatBar.IsBoxEnabled(box);
        kept.items.clear();
        for (int i = 0; i < window_.formatBar.ItemCount(box); ++i)
            kept.items.emplace_back(window_.formatBar.ItemText(box, i), window_.formatBar.ItemData(box, i));
        kept.selected = window_.formatBar.SelectedIndex(box);
    }
}

void TilePorts::ShowKeptState()
{
    for (FormatBox box : kBoxes) {
        const Box& kept = Kept(box);
        // Goes to the window's bar directly; this class's own ClearBox would empty the kept list
        // that the next loop reads. The entries go in before the selection, whose index refers to
        // them.
        window_.formatBar.ClearBox(box);
        for (const auto& [text, data] : kept.items)
            window_.formatBar.AddItem(box, text, data);
        window_.formatBar.SelectIndex(box, kept.selected);
        window_.formatBar.EnableBox(box, kept.enabled);
    }
    for (const auto& [id, state] : buttons_)
        window_.toolBar.SetButtonState(id, state);
    if (window_.showRecording)
        window_.showRecording(recording_, recordingTip_);
    // Also when empty: the bar then says "Ready" instead of what the tile before said (a stream
    // lost on another camera is not this camera's).
    window_.frame.SetStatusText(status_);
}

TilePorts::Box& TilePorts::Kept(FormatBox box)
{
    return boxes_[box];
}

const TilePorts::Box& TilePorts::Kept(FormatBox box) const
{
    // at() throws for a box without an entry and a const lookup cannot add one, which is why the
    // constructor makes an entry for each of kBoxes.
    return boxes_.at(box);
}

void TilePorts::Changed()
{
    if (changed_)
        changed_();
}

void TilePorts::EnableBox(FormatBox box, bool enabled)
{
    Kept(box).enabled = enabled;
    if (focused_)
        window_.formatBar.EnableBox(box, enabled);
}

bool TilePorts::IsBoxEnabled(FormatBox box) const
{
    return focused_ ? window_.formatBar.IsBoxEnabled(box) : Kept(box).enabled;
}

void TilePorts::ClearBox(FormatBox box)
{
    Kept(box).items.clear();
    // -1 stands for no selection, the same value a new Box starts with, since an old index would
    // point into a list that is gone.
    Kept(box).selected = -1;
    if (focused_)
        window_.formatBar.ClearBox(box);
}

void TilePorts::AddItem(FormatBox box, const std::string& text, int itemData)
{
    Kept(box).items.emplace_back(text, itemData);
    if (focused_)
        window_.formatBar.AddItem(box, text, itemData);
}

int TilePorts::ItemCount(FormatBox box) const
{
    return focused_ ? window_.formatBar.ItemCount(box) : static_cast<int>(Kept(box).items.size());
}

void TilePorts::SelectIndex(FormatBox box, int index)
{
    Kept(box).selected = index;
    if (focused_)
        window_.formatBar.SelectIndex(box, index);
}

int TilePorts::SelectedIndex(FormatBox box) const
{
    return focused_ ? window_.formatBar.SelectedIndex(box) : Kept(box).selected;
}

int TilePorts::ItemData(FormatBox box, int index) const
{
    if (focused_)
        return window_.formatBar.ItemData(box, index);
    const Box& kept = Kept(box);
    // An index outside the kept list answers -1: with three entries, 0 to 2 give their data, while
    // 3 and -1 both give -1.
    return index >= 0 && index < static_cast<int>(kept.items.size()) ? kept.items[index].second : -1;
}

std::string TilePorts::ItemText(FormatBox box, int index) const
{
    if (focused_)
        return window_.formatBar.ItemText(box, index);
    const Box& kept = Kept(box);
    return index >= 0 && index < static_cast<int>(kept.items.size()) ? kept.items[index].first : std::string();
}

void TilePorts::SetButtonState(std::uint32_t commandId, ButtonState state)
{
    buttons_[commandId] = state;
    if (focused_)
        window_.toolBar.SetButtonState(commandId, state);
}

ButtonState TilePorts::GetButtonState(std::uint32_t commandId) const
{
    if (focused_)
        return window_.toolBar.GetButtonState(commandId);
    const auto found = buttons_.find(commandId);
    // A button this session has not set yet counts as hidden.
    return found == buttons_.end() ? ButtonState::Hidden : found->second;
}

void TilePorts::FitFrameToView(int width, int height)
{
    // A background tile's video must not resize the window, nor may the focused tile's while the
    // wall is up.
    if (focused_ && !onWall_)
        window_.sizer.FitFrameToView(width, height);
}

void TilePorts::PostToUiThread(std::function<void()> work)
{
    window_.frame.PostToUiThread(std::move(work));
}

void TilePorts::ShowMessage(const std::string& text)
{
    // A tile in the background never raises a box over the operator's work: its label says it.
    status_ = text;
    Changed();
    if (focused_)
        window_.frame.ShowMessage(text);
}

void TilePorts::SetStatusText(const std::string& text)
{
    status_ = text;
    if (focused_)
        window_.frame.SetStatusText(text);
    Changed();
}

void TilePorts::FocusMainWindow()
{
    if (focused_)
        window_.frame.FocusMainWindow();
}
