// A layer that takes every key while it shows: an advert, say, over whatever screen opened it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

// Put on the root node of the layer. While its node is active, the interface pass gives the keys
// to the layer alone: the focus stays among the buttons it covers the screen with, a back key
// (Esc, a controller's B) raises onBack and nothing else, and no key of that frame reaches a
// component of the screens below. The last layer to become active is the one in charge.
class ModalLayer : public Component {
 public:
  Event<> onBack;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
