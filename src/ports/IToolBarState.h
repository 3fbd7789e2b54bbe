#pragma once

#include <cstdint>

// Visible states of a tool-bar button, addressed by command id. User-interface thread only.
enum class ButtonState { Enabled, Hidden };

class IToolBarState {
public:
    virtual ~IToolBarState() = default;
    virtual void SetButtonState(std::uint32_t commandId, ButtonState state) = 0;
    virtual ButtonState GetButtonState(std::uint32_t commandId) const = 0;
};
