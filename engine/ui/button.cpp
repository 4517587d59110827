// Button state.
#include "engine/ui/button.h"

#include "engine/core/node.h"
#include "engine/ui/alpha_group.h"

namespace engine {

// Combines the button's own flag with the alpha groups above it; the disabled tint wins over the
// pressed one.
bool Button::IsInteractable() const {
  return interactable && AlphaGroup::InteractableAt(node());
}

RGBA Button::CurrentTint() const {
  if (!IsInteractable()) return disabledTint;
  if (IsPressed()) return pressedTint;
  return {1, 1, 1, 1};
}

}  // namespace engine
