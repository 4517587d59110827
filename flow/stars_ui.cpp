// Star row display.
#include "flow/stars_ui.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/framework/sequence.h"

namespace railslide {

// Scales the whole row to zero, then brings up the first stars, as many as were earned, either at
// once or through one tween sequence.
void StarsUI::SetStarsUI(int32_t starsEarned, bool playAnimation) {
  engine::Node* stars[3] = {star_1, star_2, star_3};
  for (engine::Node* s : stars) {
    if (s) s->SetLocalScale({0, 0, 0});
  }
  // Keeps the loops inside the three-element array: 5 shows three stars, -1 none.
  const int32_t shown = std::clamp(starsEarned, 0, 3);
  if (playAnimation) {
    engine::Sequence seq = engine::Tween2::NewSequence();
    for (int32_t i = 0; i < shown; ++i) {
      if (!stars[i]) continue;
      // Appended steps run in turn, 0.3 seconds a star, so three take 0.9.
      seq.Append(engine::Tween2::Scale(*stars[i], {1, 1, 1}, 0.1f));
      seq.Append(engine::Tween2::PunchScale(*stars[i], {1.1f, 1.1f, 1.1f}, 0.2f, 10, 1));
    }
    return;
  }
  for (int32_t i = 0; i < shown; ++i) {
    if (stars[i]) stars[i]->SetLocalScale({1, 1, 1});
  }
}

}  // namespace railslide
