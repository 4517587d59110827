// Rail pieces from neighbours, and mine turns.
#include "board/rail_shapes.h"

namespace railslide {

using engine::GridPos;

namespace {

// The bounds check comes first so that At is not asked about a slot off the board; callers can
// pass neighbours of edge tiles freely.
bool IsRail(const BoardModel& board, GridPos p) {
  return board.OnBoard(p) && board.At(p).type == CellType::Rails;
}

}  // namespace

std::optional<RailPiece> UpdateGraphicsForCell(const BoardModel& board, GridPos index) {
  if (!IsRail(board, index)) return std::nullopt;
  const GridPos p = index;
  // The finish opens to the lead-out rails above the board, the start to the lead-in below.
  const bool up = IsRail(board, {p.x, p.y + 1}) || p == board.Finish();
  const bool right = IsRail(board, {p.x + 1, p.y});
  const bool down = IsRail(board, {p.x, p.y - 1}) || p == board.Start();
  const bool left = IsRail(board, {p.x - 1, p.y});
  // The count picks the kind of piece and the flags pick its turn. A start tile whose one rail
  // neighbour is above it has up and down open, so it counts 2 and becomes a straight at 0.
  const int open = int{up} + int{right} + int{down} + int{left};
  switch (open) {
    case 1:
      // A dead end shows a straight along its one open side: up or down gives 0, left or right
      // gives 90.
      return RailPiece{Rails::Straight, (up || down) ? 0 : 90};
    case 2:
      // Opposite sides are tested before adjacent ones; after the five tests here, left and up is
      // the one pair that remains.
      if (up && down) return RailPiece{Rails::Straight, 0};
      if (left && right) return RailPiece{Rails::Straight, 90};
      if (up && right) return RailPiece{Rails::Turn, 0};
      if (right && down) return RailPiece{Rails::Turn, 90};
      if (down && left) return RailPiece{Rails::Turn, 180};
      return RailPiece{Rails::Turn, 270};  // left and up
    case 3:
      // With three sides open, the closed one decides the turn.
      if (!left) return RailPiece{Rails::Cross3, 0};
      if (!up) return RailPiece{Rails::Cross3, 90};
      if (!right) return RailPiece{Rails::Cross3, 180};
      return RailPiece{Rails::Cross3, 270};  // down closed
    default:
      // No open side shows the four-way crossing, like all four open.
      return RailPiece{Rails::Cross4, 0};
  }
}

std::vector<SlotPiece> UpdatePathCellsGraphics(const BoardModel& board) {
  std::vector<SlotPiece> pieces;
  const GridPos size = board.Size();
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y) {
      if (const auto piece = UpdateGraphicsForCell(board, {x, y}))
        pieces.push_back({{x, y}, *piece});
    }
  }
  return pieces;
}

bool UpdateRotationForNeigbour(const BoardModel& board, GridPos neighbourIndex, bool forFinalPath,
                               const std::vector<engine::WorldPoint>& playerMovePath) {
  if (!IsRail(board, neighbourIndex)) return false;
  if (forFinalPath) {
    // The route is kept as world points, so the slot is converted before it is compared with them.
    const engine::WorldPoint w = engine::SlotToWorld(neighbourIndex);
    bool onRoute = false;
    for (const auto& point : playerMovePath) onRoute = onRoute || engine::SamePoint(w, point);
    if (!onRoute) return false;
  }
  return true;
}

std::optional<int32_t> UpdateRotationForMine(
    const BoardModel& board, GridPos mine, bool forFinalPath,
    const std::vector<engine::WorldPoint>& playerMovePath) {
  struct Option {
    GridPos offset;
    int32_t turn;
  };
  if (!board.OnBoard(mine)) return std::nullopt;  // a caller's stray slot must not overflow
  // The order is a priority: down, right, left, up, and the first neighbour that qualifies wins. A
  // mine at (2, 2) with rails at (3, 2) and (2, 3) turns 270 to face right, and the one above is
  // not looked at.
  for (const Option o :
       {Option{{0, -1}, 0}, Option{{1, 0}, 270}, Option{{-1, 0}, 90}, Option{{0, 1}, 180}}) {
    if (UpdateRotationForNeigbour(board, mine + o.offset, forFinalPath, playerMovePath)) {
      return o.turn;
    }
  }
  return std::nullopt;
}

MineTurns UpdateMinesRotation(const BoardModel& board, bool forFinalPath,
                              const std::vector<engine::WorldPoint>& playerMovePath) {
  MineTurns turns;
  // Each mine is decided separately, so one can get a turn while the other gets none.
  if (const auto first = board.FirstMineIndex()) {
    turns.first = UpdateRotationForMine(board, *first, forFinalPath, playerMovePath);
  }
  if (const auto second = board.SecondMineIndex()) {
    turns.second = UpdateRotationForMine(board, *second, forFinalPath, playerMovePath);
  }
  return turns;
}

}  // namespace railslide
