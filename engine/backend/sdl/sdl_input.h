// SDL events to the engine's per-frame input state.
#pragma once

#include <SDL.h>

#include "engine/input/input.h"

namespace engine::sdl {

// Mouse, finger, key and game controller events. Positions become drawable pixels with y growing
// upwards. A controller stands for keys: the d-pad and the left stick for the arrows, A for
// Enter, B for Esc (back) and Start for Esc (pause).
// Mouse events that SDL makes up from touches (which == SDL_TOUCH_MOUSEID) are dropped: the touch
// itself is reported, once. Key repeats are dropped: a held key is one press.
class SdlInput {
 public:
  // Window size in SDL's window coordinates and the drawable size in pixels (they differ on
  // high-DPI screens).
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // True when the event was input and went into `input`.
  bool Feed(const SDL_Event& event, InputState& input) const;

  Vec2 FromWindow(int x, int y) const;

 private:
  void StickAxis(int axis, int value, InputState& input) const;
  // The left stick's arrow on each axis: -1, 0 or 1, held until the stick comes back.
  mutable int stickX_ = 0, stickY_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  int windowHeight_ = 960;
  int drawableWidth_ = 540, drawableHeight_ = 960;
};

}  // namespace engine::sdl
