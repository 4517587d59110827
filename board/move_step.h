// One move from start to finish: the refusal gate, the swap, the rail pieces to redo, the mine
// turns and the completion test. The board controller, the level tool and autoplay all play
// moves through it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/board_model.h"
#include "board/rail_shapes.h"
#include "board/route_search.h"
#include "engine/core/types.h"

namespace railslide {

// A board in play: the tiles and what the last completion test found.
struct BoardState {
  BoardModel board;
  RouteSearch search;
  bool solved = false;

  // Runs the completion test as a freshly loaded board does; `searchState` seeds the outputs a
  // failed test leaves alone.
  explicit BoardState(BoardModel model, RouteSearch searchState = {});
};

enum class MoveRefusal {
  None,         // the move was made
  CannotSlide,  // no sliding tile beyond the empty slot that way, or not a unit direction
  NoMovesLeft,  // the move limit is used up
  Solved,       // the level is already solved
};

// At most one piece for each slot a move redoes, kept in place so a move allocates nothing.
class RedonePieces {
 public:
  static constexpr size_t kCapacity = std::tuple_size_v<decltype(MoveResult::railSlots)>;
  void push_back(const SlotPiece& piece) {
    if (count_ < kCapacity) pieces_[count_++] = piece;
  }
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  const SlotPiece* begin() const { return pieces_.data(); }
  const SlotPiece* end() const { return pieces_.data() + count_; }

 private:
  std::array<SlotPiece, kCapacity> pieces_{};
  size_t count_ = 0;
};

struct MoveOutcome {
  MoveRefusal refusal = MoveRefusal::CannotSlide;
  engine::GridPos emptyBefore;  // where the tile lands
  engine::GridPos emptyAfter;   // where it came from, now empty
  // The rail pieces to show after the move, in the order they are redone.
  RedonePieces redone;
  // Set only on a board with mines; a mine without a qualifying neighbour keeps its turn.
  MineTurns mineTurns;
  bool solved = false;  // the completion test after the move

  bool Moved() const { return refusal == MoveRefusal::None; }
};

// Plays `direction` (the way the tile travels) on `state`. `movesLeft` is the caller's move
// allowance; a refused move leaves the state as it was.
MoveOutcome PlayMove(BoardState& state, engine::GridPos direction, bool movesLeft);

// The refusal as a few words, for logs and tools.
const char* RefusalText(MoveRefusal refusal);

}  // namespace railslide
