/*
 * Logs where the window's named controls are, when its debug category is enabled at construction.
 * An application-wide event filter picks out events that can change a place or state and queues a
 * single Report for a burst of them. Report takes a full set of places from Places and prints
 * those that differ from reported_, the set kept from the report before.
 */
#include "ControlPlaces.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace {

// The warning threshold keeps debug output off until a logging rule enables it.
Q_LOGGING_CATEGORY(lcPlaces, "vexo.ui.places", QtWarningMsg)

bool ChangesPlaces(QEvent::Type type)
{
    // EnabledChange counts too, because the enabled state is part of a Place.
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide
           || type == QEvent::EnabledChange;
}

}  // namespace

ControlPlaces::ControlPlaces(QWidget* window) : QObject(window), window_(window)
{
    // Tested once: enabling the category later does not install the filter.
    if (!lcPlaces().isDebugEnabled())
        return;
    // Any control's place changes with a move or resize of itself or of a widget around it.
    QCoreApplication::instance()->installEventFilter(this);
}

bool ControlPlaces::eventFilter(QObject* watched, QEvent* event)
{
    // isWidgetType must come before the cast, since the filter sees events of plain objects too.
    // Comparing window() leaves out dialogs and open lists, which are windows of their own.
    if (!reportPending_ && ChangesPlaces(event->type()) && watched->isWidgetType() && window_
        && static_cast<QWidget*>(watched)->window() == window_.data()) {
        // Once the layout has settled, after the events queued now.
        reportPending_ = true;
        QTimer::singleShot(0, this, &ControlPlaces::Report);
    }
    // Returning true would keep the event from its receiver, anywhere in the application.
    return false;
}

QHash<QString, ControlPlaces::Place> ControlPlaces::Places() const
{
    QHash<QString, Place> places;
    const auto placeOf = [this](const QWidget* widget, const QRect& rect) {
        // A hidden control gets the default Place, so enabling or disabling it while hidden makes
        // no difference to report.
        if (!widget->isVisibleTo(window_.data()) || rect.isEmpty())
            return Place{};
        // A button at 4,2 in a bar at 0,30 of the window gives 4,32.
        return Place{QRect(widget->mapTo(window_.data(), rect.topLeft()), rect.size()), widget->isEnabled()};
    };
    for (const QWidget* control : window_->findChildren<QWidget*>()) {
        // The boxes and buttons, and the view (where scripts point at the picture).
        const bool named = qobject_cast<const QComboBox*>(control) != nullptr
                           || qobject_cast<const QToolButton*>(control) != nullptr
                           || control->objectName() == QLatin1String("view");
        if (named && !control->objectName().isEmpty())
            places.insert(control->objectName(), placeOf(control, control->rect()));
    }
    // Menu titles are actions, not widgets, so their rectangles come from the bar; "&Devices"
    // becomes menuDevices.
    if (const auto* bar = window_->findChild<QMenuBar*>()) {
        for (QAction* action : bar->actions())
            if (action->menu() != nullptr)
                places.insert(QStringLiteral("menu") + action->text().remove(QLatin1Char('&')),
                              placeOf(bar, bar->actionGeometry(action)));
    }
    return places;
}

void ControlPlaces::Report()
{
    // Reset before the early return, or no later event could queue a report.
    reportPending_ = false;
    if (!window_ || !window_->isVisible())
        return;
    const QHash<QString, Place> places = Places();
    for (auto place = places.cbegin(); place != places.cend(); ++place) {
        const auto before = reported_.constFind(place.key());
        if (before != reported_.cend() && before.value() == place.value())
            continue;
        const QRect& rect = place.value().rect;
        if (rect.isNull())
            qCDebug(lcPlaces).noquote() << "place" << place.key() << "hidden";
        else
            qCDebug(lcPlaces).noquote() << QStringLiteral("place %1 %2 %3 %4 %5%6")
                                               .arg(place.key())
                                               .arg(rect.x())
                                               .arg(rect.y())
                                               .arg(rect.width())
                                               .arg(rect.height())
                                               .arg(place.value().enabled ? "" : " disabled");
    }
    reported_ = places;
}
