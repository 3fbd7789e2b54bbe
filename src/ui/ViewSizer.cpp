/*
 * Resizes the window so that its view reaches a requested size.
 */
#include "ViewSizer.h"

#include <QMainWindow>

ViewSizer::ViewSizer(QMainWindow* window, QWidget* view) : window_(window), view_(view) {}

void ViewSizer::FitFrameToView(int width, int height)
{
    if (!window_ || !view_ || width <= 0 || height <= 0 || window_->isMaximized() || window_->isFullScreen())
        return;
    // Window 800 x 700 with view 640 x 480 leaves 160 x 220 around; asking for 320 x 240 makes the
    // window 480 x 460.
    const QSize around = window_->size() - view_->contentsRect().size();
    window_->resize(around + QSize(width, height));
}
