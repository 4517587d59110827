// The interface toolkit's per-frame work: routing pointer presses to the element under them.
#pragma once

namespace engine {

class InputState;

class UiSystem {
 public:
  // Frame step 1b: after this frame's input is known, before any OnStart/OnUpdate.
  void ProcessInput(const InputState& input);
  void Clear() {}
};

}  // namespace engine
