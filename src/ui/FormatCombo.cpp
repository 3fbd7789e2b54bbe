#include "FormatCombo.h"

#include <QAbstractItemView>

void FormatCombo::hidePopup()
{
    // Qt also calls this while the box itself is hidden; only a list that was open closes.
    const bool wasOpen = view() != nullptr && view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen)
        emit popupClosed();
}
