// The completion test.
#include "board/route_search.h"

namespace railslide {

using engine::GridPos;

namespace {
constexpr GridPos kRight{1, 0};
constexpr GridPos kLeft{-1, 0};
constexpr GridPos kDown{0, -1};
constexpr GridPos kUp{0, 1};
}  // namespace

bool RouteSearch::IsLevelComplete(const BoardModel& board) {
  board_ = &board;
  pathMatrix_.assign(static_cast<size_t>(board.SlotCount()), -1);
  highlighted.clear();
  // A route enters each slot at most once: sized once per board, so later tests allocate nothing.
  playerMovePath.reserve(static_cast<size_t>(board.SlotCount()) + 1);
  highlighted.reserve(static_cast<size_t>(board.SlotCount()));
  const GridPos finish = board.Finish();
  bool complete = false;
  if (board.OnBoard(finish) && board.At(finish).type == CellType::Rails) {
    minesPassed = false;
    goldBarsPicked = 0;
    if (FoundStartCell(finish)) {
      if (board.GoldBarsAmount() == goldBarsPicked) {
        complete = true;
      } else {
        HighlightNotPickedItems();
      }
    }
  }
  board_ = nullptr;
  return complete;
}

bool RouteSearch::FoundStartCell(GridPos p) {
  playerMovePath.clear();
  Mark(p) = 0;
  const Cell cell = board_->At(p);
  if (cell.HasGoldBar()) {
    ++goldBarsPicked;
  } else if (board_->HasMines() && cell.IsMine() && !minesPassed) {
    // A mouth entered before the tunnel is left only through the tunnel.
    const std::optional<GridPos> q = GetOtherMineIndex(p);
    if (q) {
      firstMinePosition = engine::SlotToWorld(*q);
      if (CheckNeightbour(*q)) return true;
    }
    minesPassed = false;
    goldBarsPicked = 0;
    return false;
  }
  const bool goldOnly = HasNeightboursGold(p);
  for (const GridPos d : {kRight, kLeft, kDown, kUp}) {
    const GridPos n = p + d;
    if (goldOnly && !(board_->OnBoard(n) && board_->At(n).HasGoldBar())) continue;
    if (CheckNeightbour(n)) return true;
  }
  // Fixed values, not the ones this step began with: a failed side branch also wipes the gold
  // counted further up the chain.
  minesPassed = false;
  goldBarsPicked = 0;
  return false;
}

bool RouteSearch::CheckNeightbour(GridPos n) {
  if (!board_->OnBoard(n) || board_->At(n).type != CellType::Rails || MarkAt(n) != -1) return false;
  // The start is accepted without being entered: never marked, its gold never counted.
  if (n != board_->Start() && !FoundStartCell(n)) return false;
  playerMovePath.push_back(engine::SlotToWorld(n));
  return true;
}

bool RouteSearch::HasNeightboursGold(GridPos p) const {
  for (const GridPos d : {kRight, kDown, kLeft, kUp}) {
    const GridPos n = p + d;
    if (board_->OnBoard(n) && board_->At(n).HasGoldBar() && MarkAt(n) == -1) return true;
  }
  return false;
}

std::optional<GridPos> RouteSearch::GetOtherMineIndex(GridPos firstMineIndex) {
  minesPassed = true;
  // A mouth without a partner opens no tunnel; the branch then fails as a dead end would.
  const auto first = board_->FirstMineIndex();
  const auto second = board_->SecondMineIndex();
  if (first && firstMineIndex == *first) return second;
  return first;
}

void RouteSearch::HighlightNotPickedItems() {
  const GridPos size = board_->Size();
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y) {
      const GridPos p{x, y};
      if (!board_->At(p).HasGoldBar()) continue;
      const engine::WorldPoint w = engine::SlotToWorld(p);
      bool onRoute = false;
      for (const auto& point : playerMovePath) {
        if (engine::SamePoint(w, point)) {
          onRoute = true;
          break;
        }
      }
      if (!onRoute) highlighted.push_back(p);
    }
  }
}

}  // namespace railslide
