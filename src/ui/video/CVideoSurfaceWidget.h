#pragma once

#include <QWidget>

#include <memory>

class XcbVideoSurface;

// The native child window over the view's client area that a video surface draws into. Qt
// neither paints it nor keeps a backing store for it: the surface puts every picture straight
// into the window, and an expose asks the surface to present again. Shown only while the surface
// covers the view; mouse presses pass the focus on to the view beneath.
//
// Threading: user-interface thread.
class CVideoSurfaceWidget : public QWidget {
public:
    CVideoSurfaceWidget(std::shared_ptr<XcbVideoSurface> surface, QWidget* parent);
    ~CVideoSurfaceWidget() override;

    // Hands the native window to the surface; false when the surface cannot draw into it.
    bool Attach();

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize PixelSize() const;

    std::shared_ptr<XcbVideoSurface> surface;
    WId attachedWindow = 0;
};
