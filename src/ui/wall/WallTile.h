#pragma once

#include <QFrame>

class CChildView;
class QLabel;

// One tile of the camera wall: a caption (the camera's Devices-menu label, its state, its live
// figures in short form, a recording mark) over its own video view, in a border that shows the
// focus. In the single view the tile has no caption and no border: its view is the window's.
//
// Threading: user-interface thread only.
class WallTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kBorder = 3;

    explicit WallTile(QWidget* parent);

    CChildView* View() const { return view_; }
    // The caption: label and state text, and whether the camera records.
    void SetCaption(const QString& text, bool recording);
    QString Caption() const;
    bool ShowsRecording() const;
    void SetFocusedLook(bool focused);
    bool HasFocusedLook() const { return focused_; }
    // Caption and border (the wall) or none (the single view).
    void SetChrome(bool shown);

signals:
    void pressed();
    void doubleClicked();
    void menuRequested(QPoint globalAt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool OnViewPress(const QMouseEvent& event);

    CChildView* view_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* recordingMark_ = nullptr;
    QWidget* captionRow_ = nullptr;
    bool focused_ = false;
    bool chrome_ = true;
};
