// Group alpha and interactability up the hierarchy.
#include "engine/ui/alpha_group.h"

#include <algorithm>

#include "engine/core/node.h"

namespace engine {

bool AlphaGroup::InteractableAt(const Node& node) {
  for (const Node* n = &node; n; n = n->Parent()) {
    if (const AlphaGroup* g = n->GetComponent<AlphaGroup>(); g && g->Enabled() && !g->interactable)
      return false;
  }
  return true;
}

}  // namespace engine
