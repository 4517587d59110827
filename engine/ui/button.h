// A pressable button: raises onClick on a press and release inside it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/types.h"

namespace engine {

// Needs a RectTransform on its node (its area). onClick is raised in the interface pass at the
// start of the frame in which the pointer is released over the same button it was pressed on.
// A button that does not accept presses (`interactable` false, or an alpha group above it that
// is not interactable) still swallows them, so nothing behind it is pressed either.
class Button : public Component {
 public:
  bool interactable = true;
  // The screen's main button: keyboard focus starts here when the screen appears.
  bool defaultFocus = false;
  // Never takes the focus by itself when a screen appears, only when the player moves it there:
  // a button that starts an advert must not be one Enter away on arrival.
  bool focusOnlyByChoice = false;
  Event<> onClick;

  // Tints applied to an Image on the same node while pressed or not accepting presses.
  RGBA pressedTint{0.78f, 0.78f, 0.78f, 1};
  RGBA disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  // Accepts presses: `interactable` and every alpha group above allows it.
  bool IsInteractable() const;
  // Held down by a pointer that has not been released yet.
  bool IsPressed() const { return pressedBy_ > 0; }
  RGBA CurrentTint() const;

 private:
  friend class UiSystem;
  int pressedBy_ = 0;
};

}  // namespace engine
