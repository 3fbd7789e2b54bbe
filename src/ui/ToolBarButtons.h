#pragma once

#include "IToolBarState.h"

#include <cstdint>
#include <functional>

class QAction;

// The tool bar's buttons as the sessions see them (IToolBarState): a button is shown or hidden
// through the window's action of its command id.
//
// Threading: user-interface thread only.
class ToolBarButtons : public IToolBarState {
public:
    using ActionOf = std::function<QAction*(std::uint32_t commandId)>;

    explicit ToolBarButtons(ActionOf actionOf);

    void SetButtonState(std::uint32_t commandId, ButtonState state) override;
    ButtonState GetButtonState(std::uint32_t commandId) const override;

private:
    ActionOf actionOf_;
};
