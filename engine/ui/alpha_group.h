// A group opacity over an interface subtree, also gating its presses.
#pragma once

#include "engine/core/component.h"

namespace engine {

// Every element on this node and below draws with its alpha multiplied by `alpha` (and by the
// alphas of groups further up). While the combined alpha is 0 the subtree lets presses through
// to whatever lies behind it; while `interactable` is false it swallows them without acting.
class AlphaGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;

  // Product of the alphas of the enabled groups on `node` and its ancestors.
  // False when any enabled group on `node` or its ancestors is not interactable.
  static bool InteractableAt(const Node& node);
};

}  // namespace engine
