#pragma once

#include <QStatusBar>

class QFontMetrics;

// The window's status bar. A message longer than its pane is shortened where it says least,
// never cut mid-word without a sign: a file path loses its middle ("/home/op/…/20261215_163000.bmp"),
// the rest of the text its end, each with an ellipsis; the whole message is then the tool tip of
// the message pane. The permanent panes (recording, thermal figures, lock keys) are drawn as
// QStatusBar draws them.
//
// Threading: user-interface thread only.
class MessageStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MessageStatusBar(QWidget* parent = nullptr);

    // The message as it fits the pane now.
    QString ShownMessage() const;
    // Where the message is drawn: from the left edge to the first permanent pane.
    QRect MessageRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool wholeMessageShown_ = false;  // the tool tip shows the current message
};

// The text shortened to the width: paths (words that begin with "/") lose the middle of their
// folder first, then the middle of what is left, and only then the whole text its end.
QString ElideStatusMessage(const QString& text, const QFontMetrics& metrics, int width);
