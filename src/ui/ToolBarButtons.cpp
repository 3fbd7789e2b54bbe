/*
 * Maps button states to the visibility of actions found by command id; the action itself holds the
 * state.
 */
#include "ToolBarButtons.h"

#include <QAction>

ToolBarButtons::ToolBarButtons(ActionOf actionOf) : actionOf_(std::move(actionOf)) {}

void ToolBarButtons::SetButtonState(std::uint32_t commandId, ButtonState state)
{
    if (QAction* action = actionOf_(commandId))
        action->setVisible(state == ButtonState::Enabled);
}

ButtonState ToolBarButtons::GetButtonState(std::uint32_t commandId) const
{
    const QAction* action = actionOf_(commandId);
    // A command without an action reads as Hidden.
    return action != nullptr && action->isVisible() ? ButtonState::Enabled : ButtonState::Hidden;
}
