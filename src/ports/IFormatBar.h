#pragma once

#include <string>

// The three drop-down lists of the format bar. User-interface thread only.
enum class FormatBox : int {
    VideoFormat = 1000,
    FrameRate = 1012,
    TemperatureFormat = 1013,
};

class IFormatBar {
public:
    virtual ~IFormatBar() = default;
    virtual void EnableBox(FormatBox box, bool enabled) = 0;
    virtual bool IsBoxEnabled(FormatBox box) const = 0;
    virtual void ClearBox(FormatBox box) = 0;
    // Appends an entry; itemData travels with it (for the format box: the capability index).
    virtual void AddItem(FormatBox box, const std::string& text, int itemData) = 0;
    virtual int ItemCount(FormatBox box) const = 0;
    virtual void SelectIndex(FormatBox box, int index) = 0;  // -1 selects nothing
    virtual int SelectedIndex(FormatBox box) const = 0;      // -1 when nothing is selected
    virtual int ItemData(FormatBox box, int index) const = 0;
    virtual std::string ItemText(FormatBox box, int index) const = 0;
};
