#include "KeyPreFilter.h"

#include "CameraKeyTables.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreFilter::KeyPreFilter(QWidget* mainWindow, ICameraKeyHandler* handler, std::function<bool()> cameraCurrent)
    : QObject(mainWindow), mainWindow_(mainWindow), handler_(handler), cameraCurrent_(std::move(cameraCurrent))
{
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(kReleaseWaitMs);
    connect(&releaseTimer_, &QTimer::timeout, this, &KeyPreFilter::FlushRelease);
}

int KeyPreFilter::VirtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VirtualKey::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VirtualKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VirtualKey::Return;
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    default:
        return 0;
    }
}

std::optional<KeyMessage> KeyPreFilter::ToKeyMessage(const QKeyEvent& event)
{
    const int virtualKey = VirtualKeyOf(event.key());
    if (virtualKey == 0)
        return std::nullopt;
    KeyMessage message;
    message.keyDown = event.type() != QEvent::KeyRelease;
    message.virtualKey = virtualKey;
    message.autoRepeat = message.keyDown && event.isAutoRepeat();
    message.time = static_cast<std::uint32_t>(event.timestamp());
    return message;
}

bool KeyPreFilter::IsForMainWindow(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && mainWindow_ && widget->window() == mainWindow_.data();
}

bool KeyPreFilter::Offer(const QKeyEvent& event)
{
    std::optional<KeyMessage> message = ToKeyMessage(event);
    if (!message)
        return false;
    if (event.type() != QEvent::KeyRelease && TakeRepeatRelease(event))
        message->autoRepeat = true;
    return handler_ != nullptr && handler_->HandleCameraKey(*message);
}

bool KeyPreFilter::TakeRepeatRelease(const QKeyEvent& press)
{
    if (pendingRelease_ && pendingRelease_->key == press.key() && pendingRelease_->timestamp == press.timestamp()) {
        pendingRelease_.reset();
        releaseTimer_.stop();
        return true;
    }
    FlushRelease();  // a real release: it goes first
    return false;
}

void KeyPreFilter::HoldRelease(const QKeyEvent& release)
{
    FlushRelease();
    const std::optional<KeyMessage> message = ToKeyMessage(release);
    if (!message)
        return;
    pendingRelease_ = PendingRelease{*message, release.key(), release.timestamp()};
    releaseTimer_.start();
}

void KeyPreFilter::FlushRelease()
{
    if (!pendingRelease_)
        return;
    const KeyMessage message = pendingRelease_->message;
    pendingRelease_.reset();
    releaseTimer_.stop();
    if (handler_ != nullptr)
        handler_->HandleCameraKey(message);
}

bool KeyPreFilter::KeepsFocusInView(const QKeyEvent& event) const
{
    const bool movesFocus = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    return movesFocus && cameraCurrent_ && cameraCurrent_();
}

bool KeyPreFilter::BelongsToCamera(const QKeyEvent& event) const
{
    return cameraCurrent_ && cameraCurrent_() && IsCameraTableKey(VirtualKeyOf(event.key()));
}

bool KeyPreFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Key events travel up the parent chain; only the first receiver, the focus object, offers.
    QObject* firstReceiver = QApplication::focusObject();
    if (firstReceiver == nullptr)
        firstReceiver = mainWindow_.data();
    if (watched != firstReceiver)
        return false;
    if (!IsForMainWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The release X sends before each repeated press of a held key: the key is still down.
    if (type == QEvent::KeyRelease && key->isAutoRepeat())
        return false;
    // Keys held with Alt belong to the menus (Alt+F opens File), not to the camera.
    if (key->modifiers() & Qt::AltModifier)
        return false;

    if (type == QEvent::ShortcutOverride) {
        const bool handled = Offer(*key);
        offered_ = Offered{key->key(), key->nativeScanCode(), key->isAutoRepeat(), handled};
        // A key of the camera tables goes on as a key press while a camera is current, never as
        // a shortcut of ours.
        const bool noShortcut = handled || BelongsToCamera(*key);
        if (noShortcut)
            key->accept();  // no shortcut: the key press is delivered (and consumed below if handled)
        return noShortcut;
    }
    if (type == QEvent::KeyPress && offered_ && offered_->key == key->key()
        && offered_->scanCode == key->nativeScanCode() && offered_->autoRepeat == key->isAutoRepeat()) {
        const bool handled = offered_->handled;
        offered_.reset();
        return handled || KeepsFocusInView(*key);
    }
    offered_.reset();
    if (type == QEvent::KeyRelease) {
        // Offered once it is sure to be no auto-repeat release that X failed to mark.
        HoldRelease(*key);
        return false;
    }
    const bool handled = Offer(*key);
    return handled || KeepsFocusInView(*key);
}
