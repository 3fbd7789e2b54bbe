#pragma once

#include <QString>

#include <cstdint>

// Status-bar prompts and tool tips by command id. The stored text is "prompt\ntip".
class StringTable {
public:
    static QString Text(std::uint32_t id);
    // The part before the line break: shown in the status bar while the item is highlighted.
    static QString Prompt(std::uint32_t id);
    // The part after the line break: the tool tip.
    static QString ToolTip(std::uint32_t id);

    static constexpr const char* kApplicationTitle = "VEXO IR Camera Player";
    static constexpr const char* kWindowTitle = "VEXO IR Camera Player version 2.1.4";
    static constexpr const char* kReady = "Ready";
};
