// The pointer-down callback of the interface toolkit.
#pragma once

namespace engine {

// Implement on a Component (class TapArea : public Component, public PointerDownHandler) whose
// node has a RectTransform. OnPointerDown is called from the interface pass at the start of the
// frame (before OnStart and OnUpdate) when a press lands on the node or on a child that catches
// presses, and no element drawn above catches it first. The node must be active, the component
// enabled, and every alpha group above it interactable and not fully transparent.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown() = 0;
};

}  // namespace engine
