/*
 * Stacks a caption row over a video view, paints a border around both and turns mouse input into
 * signals. Presses on the view come in through the observer that the constructor installs, while
 * presses on the caption or border come through the widget's own mouse handlers. The chrome flag
 * governs both routes: while it is off, no border is painted and no signal is emitted.
 */
#include "WallTile.h"

#include "CChildView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

WallTile::WallTile(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("wallTile"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    captionRow_ = new QWidget(this);
    captionRow_->setObjectName(QStringLiteral("tileCaptionRow"));
    auto* row = new QHBoxLayout(captionRow_);
    row->setContentsMargins(4, 1, 4, 1);
    caption_ = new QLabel(captionRow_);
    caption_->setObjectName(QStringLiteral("tileCaption"));
    caption_->setTextFormat(Qt::PlainText);
    // With the Ignored policy the text width does not count in the layout, so a long caption is
    // cut off instead of widening the tile. The tooltip carries the full text.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    recordingMark_ = new QLabel(QStringLiteral("\u25CF REC"), captionRow_);
    recordingMark_->setObjectName(QStringLiteral("tileRecording"));
    recordingMark_->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c01010; padding: 0 3px; }"));
    recordingMark_->hide();
    row->addWidget(caption_, 1);
    row->addWidget(recordingMark_);
    column->addWidget(captionRow_);
    view_ = new CChildView(this);
    view_->setObjectName(QStringLiteral("tileView"));
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setMinimumSize(80, 60);
    view_->SetPressObserver([this](const QMouseEvent& event) { return OnViewPress(event); });
    column->addWidget(view_, 1);
    // Runs last because it needs the layout and the caption row to exist already.
    SetChrome(true);
}

void WallTile::SetCaption(const QString& text, bool recording)
{
    if (caption_->text() != text) {
        caption_->setText(text);
        caption_->setToolTip(text);
    }
    recordingMark_->setVisible(recording);
}

QString WallTile::Caption() const
{
    return caption_->text();
}

bool WallTile::ShowsRecording() const
{
    // isHidden() reads the mark's own flag, so the answer holds even while the caption row or the
    // whole tile is not on screen. isVisible() would be false then.
    return !recordingMark_->isHidden();
}

void WallTile::SetFocusedLook(bool focused)
{
    if (focused_ == focused)
        return;
    focused_ = focused;
    update();
}

void WallTile::SetChrome(bool shown)
{
    chrome_ = shown;
    // The margin keeps the child widgets off the strip that paintEvent fills; 0 gives the view the
    // whole tile.
    const int margin = shown ? kBorder : 0;
    layout()->setContentsMargins(margin, margin, margin, margin);
    captionRow_->setVisible(shown);
    update();
}

void WallTile::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!chrome_)
        return;
    QPainter painter(this);
    const QColor edge = focused_ ? QColor(0xff, 0xc8, 0x00) : QColor(0x50, 0x50, 0x50);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    const QRect all = rect();
    painter.drawRect(QRect(all.left(), all.top(), all.width(), kBorder));
    // QRect::bottom() is top + height - 1, hence the + 1. With height 100 and a border of 3,
    // bottom is 99 and the strip starts at 97, covering rows 97 to 99.
    painter.drawRect(QRect(all.left(), all.bottom() - kBorder + 1, all.width(), kBorder));
    painter.drawRect(QRect(all.left(), all.top(), kBorder, all.height()));
    painter.drawRect(QRect(all.right() - kBorder + 1, all.top(), kBorder, all.height()));
}

bool WallTile::OnViewPress(const QMouseEvent& event)
{
    if (!chrome_)
        return false;  // the single view: the view's own handling only
    // A right double click fails this test and is treated below like another right press.
    if (event.type() == QEvent::MouseButtonDblClick && event.button() == Qt::LeftButton) {
        emit doubleClicked();
        return true;
    }
    if (event.button() == Qt::RightButton) {
        // The press is signalled before the menu request, so directly connected handlers have
        // dealt with the focus when the menu is asked for.
        emit pressed();
        emit menuRequested(event.globalPosition().toPoint());
        return true;
    }
    // A press focuses the tile and goes on to the view (a measuring tool on the focused tile).
    emit pressed();
    return false;
}

void WallTile::mousePressEvent(QMouseEvent* event)
{
    if (chrome_) {
        emit pressed();
        if (event->button() == Qt::RightButton)
            emit menuRequested(event->globalPosition().toPoint());
    }
    QFrame::mousePressEvent(event);
}

void WallTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is not called, because QWidget's default passes a double click to
    // mousePressEvent, which would emit pressed() again.
    if (chrome_ && event->button() == Qt::LeftButton)
        emit doubleClicked();
}
