#pragma once

#include <QIcon>

#include <cstdint>

// The tool-bar pictures, drawn for this program at 18 x 16 (and twice that for dense screens):
// one simple, high-contrast shape per command.
class ToolIcons {
public:
    static QIcon ForCommand(std::uint32_t commandId);
    // The program icon: a stylised thermal camera with a warm spot.
    static QIcon Application();
};
