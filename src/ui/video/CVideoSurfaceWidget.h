#pragma once

#include <QWidget>

#include <functional>

// The native child window over the view's client area that the video sink draws into (the
// window handed to it with set_window_handle). Qt neither paints it nor keeps a backing store
// for it: the sink puts every picture straight into the window, and an expose asks the sink to
// show its newest frame again. Shown only while the sink draws into it; mouse presses pass the
// focus on to the view beneath.
//
// Threading: user-interface thread.
class CVideoSurfaceWidget : public QWidget {
public:
    // onExpose: the window lost its content. onWindowChanged: Qt made a new native window (the
    // widget moved to another top-level window); it must be handed over again.
    CVideoSurfaceWidget(QWidget* parent, std::function<void()> onExpose, std::function<void()> onWindowChanged);

    // The native window, made now if need be and known to the display (our own connection may
    // use it at once); 0 when there is none.
    WId NativeWindow();
    // The window's size in pixels.
    QSize PixelSize() const;

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> exposed_;
    std::function<void()> windowChanged_;
    WId handedOver_ = 0;
};
