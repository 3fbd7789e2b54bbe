#pragma once

#include "CameraSession.h"
#include "IFormatBar.h"
#include "IFrameServices.h"
#include "IToolBarState.h"
#include "IViewSizer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The ports of one camera session on the camera wall (or of the single view's session): they
// pass everything on to the window's real format bar, tool bar, sizer and status bar while the
// session is the focused one, and keep the last state otherwise, to be shown when it gets the
// focus. So the session's ports stay the references they were built with, and moving the focus
// rebuilds nothing. What the session says (status text, a message box it asked for, its recording)
// is kept for the tile's label too; a tile without the focus shows a message in its label instead
// of a box. The window is fitted around the video only in the single view.
//
// Threading: user-interface thread only, except PostToUiThread (any thread), which the window's
// frame services serve.
class TilePorts : public IFormatBar, public IToolBarState, public IViewSizer, public IFrameServices {
public:
    struct Window {
        IFrameServices& frame;
        IFormatBar& formatBar;
        IToolBarState& toolBar;
        IViewSizer& sizer;
        std::function<void(const std::string& text, const std::string& toolTip)> showRecording;
    };

    TilePorts(Window window, bool focused);

    // The ports to build the session with; view: the tile's own.
    CameraSessionPorts Ports(IVideoView* view);

    // Gaining the focus shows the kept state in the window; losing it keeps what the window shows
    // now (the operator may have chosen in the boxes).
    void SetFocused(bool focused);
    bool IsFocused() const { return focused_; }
    // On the wall the window keeps its size whatever the tile's video is.
    void SetOnWall(bool onWall) { onWall_ = onWall; }

    const std::string& StatusText() const { return status_; }
    const std::string& RecordingText() const { return recording_; }
    // Told after the status or the recording changed (the tile's label follows).
    void SetChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

    // IFormatBar
    void EnableBox(FormatBox box, bool enabled) override;
    bool IsBoxEnabled(FormatBox box) const override;
    void ClearBox(FormatBox box) override;
    void AddItem(FormatBox box, const std::string& text, int itemData) override;
    int ItemCount(FormatBox box) const override;
    void SelectIndex(FormatBox box, int index) override;
    int SelectedIndex(FormatBox box) const override;
    int ItemData(FormatBox box, int index) const override;
    std::string ItemText(FormatBox box, int index) const override;
    // IToolBarState
    void SetButtonState(std::uint32_t commandId, ButtonState state) override;
    ButtonState GetButtonState(std::uint32_t commandId) const override;
    // IViewSizer
    void FitFrameToView(int width, int height) override;
    // IFrameServices
    void PostToUiThread(std::function<void()> work) override;
    void ShowMessage(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void FocusMainWindow() override;

private:
    struct Box {
        bool enabled = false;
        std::vector<std::pair<std::string, int>> items;
        int selected = -1;
    };
    static constexpr std::array<FormatBox, 3> kBoxes{FormatBox::VideoFormat, FormatBox::FrameRate,
                                                     FormatBox::TemperatureFormat};
    Box& Kept(FormatBox box);
    const Box& Kept(FormatBox box) const;
    void KeepWindowBoxes();
    void ShowKeptState();
    void Changed();

    Window window_;
    bool focused_ = false;
    bool onWall_ = false;
    std::map<FormatBox, Box> boxes_;
    std::map<std::uint32_t, ButtonState> buttons_;
    std::string status_;
    std::string recording_;
    std::string recordingTip_;
    std::function<void()> changed_;
};
