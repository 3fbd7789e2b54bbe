#include "MessageStatusBar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace {

// Room QStatusBar leaves around its message: at the left, and at the right for the size grip.
constexpr int kLeftMargin = 6;
constexpr int kRightMargin = 12;
const QString kEllipsis = QString(QChar(0x2026));

struct Piece {
    QString text;
    bool path;
};

// The text cut into paths and what lies between them. A path begins with "/" at the start of a
// word and ends before a blank or the punctuation that follows it in a sentence.
std::vector<Piece> SplitAtPaths(const QString& text)
{
    static const QRegularExpression pathPattern(QStringLiteral("(?<!\\S)/\\S*[^\\s,:;.]"));
    std::vector<Piece> pieces;
    qsizetype done = 0;
    for (auto it = pathPattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > done)
            pieces.push_back({text.mid(done, match.capturedStart() - done), false});
        pieces.push_back({match.captured(), true});
        done = match.capturedEnd();
    }
    if (done < text.size())
        pieces.push_back({text.mid(done), false});
    return pieces;
}

QString Joined(const std::vector<Piece>& pieces)
{
    QString text;
    for (const Piece& piece : pieces)
        text += piece.text;
    return text;
}

}  // namespace

QString ElideStatusMessage(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    std::vector<Piece> pieces = SplitAtPaths(text);
    // The longest paths give up the middle of their folder first; file names stay whole.
    std::vector<Piece*> paths;
    for (Piece& piece : pieces)
        if (piece.path)
            paths.push_back(&piece);
    std::sort(paths.begin(), paths.end(),
              [&metrics](const Piece* a, const Piece* b) { return metrics.horizontalAdvance(a->text) > metrics.horizontalAdvance(b->text); });
    const QString shortestFolder = kEllipsis + QLatin1Char('/');
    for (Piece* path : paths) {
        const int excess = metrics.horizontalAdvance(Joined(pieces)) - width;
        if (excess <= 0)
            break;
        const qsizetype nameStart = path->text.lastIndexOf(QLatin1Char('/')) + 1;
        const QString folder = path->text.left(nameStart);
        const int folderWidth = std::max(metrics.horizontalAdvance(folder) - excess, metrics.horizontalAdvance(shortestFolder));
        QString shortened = metrics.elidedText(folder, Qt::ElideMiddle, folderWidth);
        if (!shortened.endsWith(QLatin1Char('/')))
            shortened = shortestFolder;
        if (shortened.size() < folder.size())
            path->text = shortened + path->text.mid(nameStart);
    }
    // Still too long: the file names too lose their middle, keeping their ends (the time and
    // the extension), before the text loses its end.
    for (Piece* path : paths) {
        const int excess = metrics.horizontalAdvance(Joined(pieces)) - width;
        if (excess <= 0)
            break;
        const int pathWidth = metrics.horizontalAdvance(path->text);
        const QString shortened = metrics.elidedText(path->text, Qt::ElideMiddle, std::max(pathWidth - excess, 0));
        if (!shortened.isEmpty())
            path->text = shortened;
    }
    return metrics.elidedText(Joined(pieces), Qt::ElideRight, width);
}

MessageStatusBar::MessageStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // The whole message in the tool tip goes with the message; other tool tips stay.
    connect(this, &QStatusBar::messageChanged, this, [this] {
        if (wholeMessageShown_ && QToolTip::isVisible())
            QToolTip::hideText();
        wholeMessageShown_ = false;
    });
}

QRect MessageStatusBar::MessageRect() const
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int left = kLeftMargin;
    int right = width() - kRightMargin;
    for (const QWidget* pane : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!pane->isVisible() || pane->isWindow() || qobject_cast<const QSizeGrip*>(pane) != nullptr)
            continue;
        if (rightToLeft)
            left = std::max(left, pane->geometry().right() + 3);
        else
            right = std::min(right, pane->x() - 2);
    }
    return QRect(left, 0, std::max(right - left, 0), height());
}

QString MessageStatusBar::ShownMessage() const
{
    return ElideStatusMessage(currentMessage(), fontMetrics(), MessageRect().width());
}

bool MessageStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (MessageRect().contains(help->pos()) && ShownMessage() != currentMessage()) {
            QToolTip::showText(help->globalPos(), currentMessage(), this, MessageRect());
            wholeMessageShown_ = true;
            return true;
        }
    }
    return QStatusBar::event(event);
}

void MessageStatusBar::paintEvent(QPaintEvent*)
{
    // As QStatusBar paints, with the message shortened to its pane.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (QWidget* pane : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!pane->isVisible() || pane->isWindow() || qobject_cast<QSizeGrip*>(pane) != nullptr)
            continue;
        QStyleOption frame;
        frame.rect = pane->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, pane);
    }
    if (currentMessage().isEmpty())
        return;
    painter.setPen(palette().windowText().color());
    painter.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, ShownMessage());
}
