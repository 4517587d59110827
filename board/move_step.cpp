// The move pipeline.
#include "board/move_step.h"

#include <utility>

namespace railslide {

// The body tests the members, not the parameters, which have been moved from by then.
BoardState::BoardState(BoardModel model, RouteSearch searchState)
    : board(std::move(model)), search(std::move(searchState)) {
  solved = search.IsLevelComplete(board);
}

MoveOutcome PlayMove(BoardState& state, engine::GridPos direction, bool movesLeft) {
  MoveOutcome outcome;
  if (state.solved) {
    outcome.refusal = MoveRefusal::Solved;
    return outcome;
  }
  if (!movesLeft) {
    outcome.refusal = MoveRefusal::NoMovesLeft;
    return outcome;
  }
  const std::optional<MoveResult> moved = Move(state.board, direction);
  // A slide that cannot be made returns the outcome's default refusal, CannotSlide.
  if (!moved) return outcome;
  outcome.refusal = MoveRefusal::None;
  outcome.emptyBefore = moved->emptyBefore;
  outcome.emptyAfter = moved->emptyAfter;
  for (const engine::GridPos slot : moved->railSlots) {
    // A slot without a rail tile yields no piece and is skipped, so redone may hold fewer entries
    // than railSlots.
    if (const auto piece = UpdateGraphicsForCell(state.board, slot)) {
      outcome.redone.push_back({slot, *piece});
    }
  }
  // The mines face the route the previous test found, as they turn before the board is tested.
  if (state.board.HasMines()) {
    outcome.mineTurns = UpdateMinesRotation(state.board, false, state.search.playerMovePath);
  }
  // Once this turns true, later calls stop at the first gate above. The route and counts in
  // state.search then stay those of the winning move.
  state.solved = state.search.IsLevelComplete(state.board);
  outcome.solved = state.solved;
  return outcome;
}

const char* RefusalText(MoveRefusal refusal) {
  switch (refusal) {
    case MoveRefusal::None:
      return "moved";
    case MoveRefusal::CannotSlide:
      return "no tile can slide that way";
    case MoveRefusal::NoMovesLeft:
      return "no moves left";
    case MoveRefusal::Solved:
      return "the level is solved";
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // about a case left out.
  return "unknown";
}

}  // namespace railslide
