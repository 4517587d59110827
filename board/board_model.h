// The board as the puzzle rules see it: what tile stands in each slot, and the move rule.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/level.h"
#include "engine/core/types.h"

namespace railslide {

// The tile standing in a slot. Tiles keep their extra property when they slide.
struct Cell {
  CellType type = CellType::Static;
  ExtraProperty extraProperty = ExtraProperty::Normal;

  bool IsMine() const { return extraProperty == ExtraProperty::Mine; }
  bool HasGoldBar() const { return extraProperty == ExtraProperty::Gold; }
  bool IsMovable() const {
    return (type == CellType::Movable || type == CellType::Rails) &&
           extraProperty == ExtraProperty::Normal;
  }
  friend constexpr bool operator==(Cell, Cell) = default;
};

struct MoveResult;

struct BoardFromLevel;

// The board controller keeps one of these beside its grid of tiles and applies every swap to both;
// the solver, the level tool and the tests drive it on its own.
class BoardModel {
 public:
  // All slots Static. Sizes below 1 give a board with no slots, on which every rule is a no-op.
  BoardModel(engine::GridPos size, engine::GridPos start, engine::GridPos finish);

  // Takes the board size from itemsShuffled, as the board is built, and refuses a record whose
  // tables disagree with `size` or hold values outside the enumerations.
  static BoardFromLevel FromLevel(const Level& level);

  engine::GridPos Size() const { return size_; }
  engine::GridPos Start() const { return start_; }
  engine::GridPos Finish() const { return finish_; }
  bool OnBoard(engine::GridPos p) const {
    return p.x >= 0 && p.y >= 0 && p.x < size_.x && p.y < size_.y;
  }
  int32_t SlotCount() const { return size_.x * size_.y; }
  // x-major, as the level tables: index = x * height + y, for slots on the board.
  int32_t SlotIndex(engine::GridPos p) const { return p.x * size_.y + p.y; }
  engine::GridPos SlotAt(int32_t index) const {
    return size_.y == 0 ? engine::GridPos{} : engine::GridPos{index / size_.y, index % size_.y};
  }

  // Every slot's tile, x-major.
  const std::vector<Cell>& Cells() const { return cells_; }

  // Off-board slots read as a Static tile, so no rule ever mistakes them for rails.
  Cell At(engine::GridPos p) const;
  // Writing an Empty tile makes it the empty cell, as initialising a tile does; off-board is
  // ignored.
  void SetCell(engine::GridPos p, Cell cell);

  // The slot of the tile last made Empty; none on a board without an Empty tile.
  std::optional<engine::GridPos> EmptyCellPosition() const { return emptyCell_; }

  int32_t GoldBarsAmount() const { return goldBarsAmount_; }
  bool HasMines() const { return mineCount_ > 0; }

  // Where the two mine objects stand. By default the first two mine slots in x-major order, the
  // order in which the board takes its mines from the pool; the controller may override them.
  std::optional<engine::GridPos> FirstMineIndex() const { return firstMine_; }
  std::optional<engine::GridPos> SecondMineIndex() const { return secondMine_; }
  void SetMineSlots(std::optional<engine::GridPos> first, std::optional<engine::GridPos> second);

 private:
  friend std::optional<MoveResult> Move(BoardModel& board, engine::GridPos direction);

  engine::GridPos size_;
  engine::GridPos start_;
  engine::GridPos finish_;
  std::vector<Cell> cells_;
  std::optional<engine::GridPos> emptyCell_;
  int32_t goldBarsAmount_ = 0;
  int32_t mineCount_ = 0;
  std::optional<engine::GridPos> firstMine_;
  std::optional<engine::GridPos> secondMine_;
};

struct BoardFromLevel {
  std::optional<BoardModel> board;
  std::string error;  // why the record cannot be put on a board; empty when board is set
};

// Whether the tile beyond the empty slot may slide into it in `direction` (the way the tile
// travels, which is the swipe's way). Anything but a unit direction is refused.
bool IsMoveAlowed(const BoardModel& board, engine::GridPos direction);

struct MoveResult {
  engine::GridPos emptyBefore;  // e: where the tile lands
  engine::GridPos emptyAfter;   // o: where the tile came from, now empty
  // The slots whose rail piece to redo, in this order; off-board and non-rail slots are
  // skipped by UpdateGraphicsForCell.
  std::array<engine::GridPos, 7> railSlots;
};

// Swaps the moving tile and the empty tile. A refused move changes nothing and gives none.
std::optional<MoveResult> Move(BoardModel& board, engine::GridPos direction);

}  // namespace railslide
