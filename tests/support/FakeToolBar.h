#pragma once

#include "IToolBarState.h"

#include <cstdint>
#include <map>

// The tool bar's button states, kept as a session sets them; a button never set is hidden.
class FakeToolBar : public IToolBarState {
public:
    void SetButtonState(std::uint32_t commandId, ButtonState state) override { states[commandId] = state; }
    ButtonState GetButtonState(std::uint32_t commandId) const override
    {
        const auto found = states.find(commandId);
        return found == states.end() ? ButtonState::Hidden : found->second;
    }
    std::map<std::uint32_t, ButtonState> states;
};
