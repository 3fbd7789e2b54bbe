#pragma once

// Sizes the main window around the video view. User-interface thread only. (The view fills the
// client area between the bars, so its size follows from the window's.)
class IViewSizer {
public:
    virtual ~IViewSizer() = default;
    // Resizes the main window so that the view can have the client size width x height; the
    // window keeps its position and its place among the other windows.
    virtual void FitFrameToView(int width, int height) = 0;
};
