#pragma once

#include "FormatCombo.h"
#include "IFormatBar.h"

#include <QToolBar>

#include <functional>

// The format bar: video format (1000), frame rate (1012) and temperature format (1013).
// User-interface thread only.
class FormatBar : public QToolBar, public IFormatBar {
    Q_OBJECT
public:
    static constexpr int kBarId = 59397;

    explicit FormatBar(QWidget* parent);

    QComboBox* Box(FormatBox box) const;

    void EnableBox(FormatBox box, bool enabled) override;
    bool IsBoxEnabled(FormatBox box) const override;
    void ClearBox(FormatBox box) override;
    void AddItem(FormatBox box, const std::string& text, int itemData) override;
    int ItemCount(FormatBox box) const override;
    void SelectIndex(FormatBox box, int index) override;
    int SelectedIndex(FormatBox box) const override;
    int ItemData(FormatBox box, int index) const override;
    std::string ItemText(FormatBox box, int index) const override;

signals:
    // The operator chose an entry (not emitted for changes made through this interface).
    void selectionChanged(FormatBox box);
    void listClosed(FormatBox box);

private:
    FormatCombo* MakeBox(FormatBox box, int widthInDialogUnits);

    FormatCombo* videoFormat_;
    FormatCombo* frameRate_;
    FormatCombo* temperatureFormat_;
};
