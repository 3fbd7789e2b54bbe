#pragma once

#include "IVideoView.h"

#include <QFrame>

#include <atomic>

class CVMR_Capture;

// The video view: the child of the main window's client area the video is painted into.
// Without border, with a sunken client edge, arrow cursor, window-background colour.
//
// Threading: user-interface thread, except RequestRepaint, which GStreamer's streaming thread
// calls for every frame; it posts at most one repaint at a time to the user-interface thread.
class CChildView : public QFrame, public IVideoView {
    Q_OBJECT
public:
    explicit CChildView(QWidget* parent = nullptr);

    // The main window's video object; set while the main window is created, for the view's life.
    CVMR_Capture* videoSession = nullptr;

    QSize ClientSize() const override;
    void RequestRepaint() override;

    std::uint64_t FramesPainted() const { return framesPainted.load(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::atomic<bool> repaintPending{false};
    std::atomic<std::uint64_t> framesPainted{0};
};
