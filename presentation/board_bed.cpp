// Board bed placement.
#include "presentation/board_bed.h"

#include "engine/core/node.h"

namespace railslide {

void BoardBed::Fit(engine::GridPos size) {
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  // A unit box: its top lies just under the slots' own floors.
  node().SetLocalScale({w, 1, h});
  node().SetPosition({w * 0.5f - 0.5f, -0.86f, h * 0.5f - 0.5f});
}

}  // namespace railslide
