// Which rail piece each rail tile shows, and which way the tunnel mouths face.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_model.h"
#include "engine/core/types.h"

namespace railslide {

// A piece and its turn about the vertical axis in degrees (0, 90, 180 or 270); the tile shows it
// with Euler angles (0, turn, 0).
struct RailPiece {
  Rails piece = Rails::None;
  int32_t turn = 0;
  friend constexpr bool operator==(RailPiece, RailPiece) = default;
};

struct SlotPiece {
  engine::GridPos slot;
  RailPiece piece;
};

// The piece for the tile at `index`; none when the slot is off the board or not a rail tile.
std::optional<RailPiece> UpdateGraphicsForCell(const BoardModel& board, engine::GridPos index);

// Every rail tile's piece, x from 0 and within each x y from 0.
std::vector<SlotPiece> UpdatePathCellsGraphics(const BoardModel& board);

// Whether a mine may face `neighbourIndex`: a rail tile, and on the route when facing the route.
bool UpdateRotationForNeigbour(const BoardModel& board, engine::GridPos neighbourIndex,
                               bool forFinalPath,
                               const std::vector<engine::WorldPoint>& playerMovePath);

// The turn for the mine at `mine` (0 faces down, 90 left, 180 up, 270 right); none when no
// neighbour qualifies, and the mine keeps the turn it had.
std::optional<int32_t> UpdateRotationForMine(const BoardModel& board, engine::GridPos mine,
                                             bool forFinalPath,
                                             const std::vector<engine::WorldPoint>& playerMovePath);

struct MineTurns {
  std::optional<int32_t> first;   // the mine in the first mine slot
  std::optional<int32_t> second;  // the mine in the second mine slot
};

// Both mines, first slot then second; an unfilled slot gives none.
MineTurns UpdateMinesRotation(const BoardModel& board, bool forFinalPath,
                              const std::vector<engine::WorldPoint>& playerMovePath);

}  // namespace railslide
