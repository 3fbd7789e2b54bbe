#pragma once

#include <QComboBox>

// A drop-down list that tells when its list closes, so the keyboard focus can go back to the
// main window.
//
// Threading: user-interface thread only.
class FormatCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;
signals:
    void popupClosed();
};
