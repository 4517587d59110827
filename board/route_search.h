// The completion test: a depth-first route search from the finish back to the start.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_model.h"
#include "engine/core/types.h"

namespace railslide {

// The search state and outputs the board controller keeps between tests. A test that fails
// because the finish is not a rail tile leaves every output as the previous test left it.
class RouteSearch {
 public:
  // The route of the last successful chain, from the start slot up to the slot before the finish.
  std::vector<engine::WorldPoint> playerMovePath;
  engine::WorldPoint firstMinePosition{0.0f, 0.0f, 0.0f};  // the mouth the rider goes under at
  int32_t goldBarsPicked = 0;
  bool minesPassed = false;
  // Gold slots the last test asked to flash, in scan order; cleared at the start of every test.
  std::vector<engine::GridPos> highlighted;

  bool IsLevelComplete(const BoardModel& board);

 private:
  bool FoundStartCell(engine::GridPos cell);
  bool CheckNeightbour(engine::GridPos neighbourIndex);
  bool HasNeightboursGold(engine::GridPos cell) const;
  std::optional<engine::GridPos> GetOtherMineIndex(engine::GridPos firstMineIndex);
  void HighlightNotPickedItems();

  int32_t& Mark(engine::GridPos p) {
    return pathMatrix_[static_cast<size_t>(board_->SlotIndex(p))];
  }
  int32_t MarkAt(engine::GridPos p) const {
    return pathMatrix_[static_cast<size_t>(board_->SlotIndex(p))];
  }

  const BoardModel* board_ = nullptr;  // only during IsLevelComplete
  std::vector<int32_t> pathMatrix_;    // -1 not yet entered, 0 entered
};

}  // namespace railslide
