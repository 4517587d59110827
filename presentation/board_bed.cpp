// Board bed placement.
#include "presentation/board_bed.h"

#include "board/scene/level_controller.h"
#include "engine/core/node.h"

namespace railslide {

void BoardBed::OnUpdate() {
  LevelController* board = LevelController::Instance();
  if (!board || !board->Model()) return;
  const engine::GridPos size = board->Model()->Size();
  if (size == size_) return;
  size_ = size;
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  // A unit box: its top lies just under the slots' own floors.
  node().SetLocalScale({w, 1, h});
  node().SetPosition({w * 0.5f - 0.5f, -0.86f, h * 0.5f - 0.5f});
}

}  // namespace railslide
