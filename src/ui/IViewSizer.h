#pragma once

// Sizes the video view and the main window around it. User-interface thread only.
class IViewSizer {
public:
    virtual ~IViewSizer() = default;
    // Gives the view the client size width x height without moving it.
    virtual void SetViewSize(int width, int height) = 0;
    // Resizes the main window so that the view can have the client size width x height; the
    // window keeps its position and its place among the other windows.
    virtual void FitFrameToView(int width, int height) = 0;
};
