#pragma once

#include "IViewSizer.h"

#include <QPointer>

class QMainWindow;
class QWidget;

// Sizes the main window around its video view (IViewSizer): what the window adds around the
// view's client area (menu, bars, status bar, the view's own edge) stays, the client area takes
// the size asked for. A maximised or full-screen window keeps its size.
//
// Threading: user-interface thread only.
class ViewSizer : public IViewSizer {
public:
    ViewSizer(QMainWindow* window, QWidget* view);

    void FitFrameToView(int width, int height) override;
    // The view the window is fitted around (the single view's follows the wall's focus).
    void SetView(QWidget* view) { view_ = view; }

private:
    QPointer<QMainWindow> window_;
    QPointer<QWidget> view_;
};
