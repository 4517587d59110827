// The board model and the move rule.
#include "board/board_model.h"

#include <utility>

namespace railslide {

using engine::GridPos;

// Keeps a sliding board as a flat x-major array, plus values derived from it: the empty slot, the
// gold and mine counts and two mine slots. FromLevel checks a level and fills a board through
// SetCell, which updates those values on each write; Move swaps two tiles directly once
// IsMoveAlowed accepts. A new board is all Static with zero counts, so SetCell can work by
// differences.
BoardModel::BoardModel(GridPos size, GridPos start, GridPos finish)
    : size_{size.x < 1 || size.y < 1 ? GridPos{0, 0} : size}, start_{start}, finish_{finish} {
  cells_.assign(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y), Cell{});
}

BoardFromLevel BoardModel::FromLevel(const Level& level) {
  BoardFromLevel result;
  const auto& types = level.itemsShuffled;
  const int32_t width = static_cast<int32_t>(types.size());
  const int32_t height = types.empty() ? 0 : static_cast<int32_t>(types[0].ints.size());
  if (width < 1 || height < 1) {
    result.error = "the board has no slots";
    return result;
  }
  if (level.size != GridPos{width, height}) {
    result.error = "size does not match the cell table";
    return result;
  }
  if (level.extraProps.size() != types.size()) {
    result.error = "the extra property table has the wrong number of columns";
    return result;
  }
  BoardModel board(level.size, level.start, level.finish);
  for (int32_t x = 0; x < width; ++x) {
    const auto& column = types[static_cast<size_t>(x)].ints;
    const auto& extras = level.extraProps[static_cast<size_t>(x)].ints;
    // The height came from column 0 alone, so both tables' columns are measured before y indexes
    // them.
    if (static_cast<int32_t>(column.size()) != height ||
        static_cast<int32_t>(extras.size()) != height) {
      result.error = "column " + std::to_string(x) + " has the wrong number of rows";
      return result;
    }
    for (int32_t y = 0; y < height; ++y) {
      const int32_t type = column[static_cast<size_t>(y)];
      const int32_t extra = extras[static_cast<size_t>(y)];
      if (type < 0 || type > 3 || extra < 0 || extra > 2) {
        result.error = "slot (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") holds a value outside the cell enumerations";
        return result;
      }
      board.SetCell({x, y}, Cell{static_cast<CellType>(type), static_cast<ExtraProperty>(extra)});
    }
  }
  // Set only after every slot has passed, so a refused level leaves board unset beside its error.
  result.board = std::move(board);
  return result;
}

Cell BoardModel::At(GridPos p) const {
  if (!OnBoard(p)) return Cell{};
  return cells_[static_cast<size_t>(SlotIndex(p))];
}

void BoardModel::SetCell(GridPos p, Cell cell) {
  if (!OnBoard(p)) return;
  Cell& slot = cells_[static_cast<size_t>(SlotIndex(p))];
  // Adds the new tile's share and takes off the old one's: gold over gold gives 1 - 1 = 0, so
  // rewriting a slot does not count it twice.
  goldBarsAmount_ += (cell.HasGoldBar() ? 1 : 0) - (slot.HasGoldBar() ? 1 : 0);
  mineCount_ += (cell.IsMine() ? 1 : 0) - (slot.IsMine() ? 1 : 0);
  const bool wasEmpty = slot.type == CellType::Empty;
  slot = cell;
  // A new mine takes the first free mine slot, as mine objects do when they are placed.
  if (cell.IsMine()) {
    if (!firstMine_) {
      firstMine_ = p;
    } else if (!secondMine_ && *firstMine_ != p) {
      // The test against the first slot stops a rewritten mine from taking both; a third mine is
      // counted but gets no slot.
      secondMine_ = p;
    }
  }
  if (cell.type == CellType::Empty) {
    emptyCell_ = p;
  } else if (wasEmpty && emptyCell_ == p) {
    // The recorded empty slot was just filled. The scan runs to the end, so the last Empty slot in
    // x-major order wins.
    emptyCell_.reset();
    for (int32_t i = 0; i < SlotCount(); ++i) {
      if (cells_[static_cast<size_t>(i)].type == CellType::Empty) emptyCell_ = SlotAt(i);
    }
  }
}

void BoardModel::SetMineSlots(std::optional<GridPos> first, std::optional<GridPos> second) {
  firstMine_ = first;
  secondMine_ = second;
}

bool IsMoveAlowed(const BoardModel& board, GridPos direction) {
  const auto empty = board.EmptyCellPosition();
  if (!empty) return false;
  // Exactly one axis may be nonzero, which refuses (0, 0) and (1, 1); the range tests refuse (2,
  // 0).
  const bool unit = (direction.x == 0) != (direction.y == 0) && direction.x >= -1 &&
                    direction.x <= 1 && direction.y >= -1 && direction.y <= 1;
  if (!unit) return false;
  // With the empty slot at (2, 1) and direction (1, 0), the tile at (1, 1) moves.
  const GridPos c = *empty - direction;
  return board.OnBoard(c) && board.At(c).IsMovable();
}

std::optional<MoveResult> Move(BoardModel& board, GridPos direction) {
  if (!IsMoveAlowed(board, direction)) return std::nullopt;
  const GridPos e = *board.EmptyCellPosition();
  const GridPos o = e - direction;
  // A swap keeps every tile, so the gold and mine counts stand; only the empty cell moves.
  std::swap(board.cells_[static_cast<size_t>(board.SlotIndex(e))],
            board.cells_[static_cast<size_t>(board.SlotIndex(o))]);
  board.emptyCell_ = o;
  const GridPos d = direction;
  // For e = (2, 1) and d = (1, 0), o is (1, 1) and the slots are (3, 1), (0, 1), (2, 2), (2, 0),
  // (1, 2), (1, 0), then e itself.
  return MoveResult{e,
                    o,
                    {e + d, e - 2 * d, GridPos{e.x + d.y, e.y + d.x}, GridPos{e.x - d.y, e.y - d.x},
                     GridPos{o.x + d.y, o.y + d.x}, GridPos{o.x - d.y, o.y - d.x}, e}};
}

}  // namespace railslide
