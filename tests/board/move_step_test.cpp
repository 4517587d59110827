// The move pipeline: the refusal gate, the pieces a move redoes and the completion it reports.
#include <random>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/move_step.h"
#include "board_test_util.h"

namespace railslide {
namespace {

using engine::GridPos;
using testing::Board;
using ::testing::ElementsAre;
using testing::Slots;

constexpr GridPos kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1};

// One slide right links the start (1, 0) to the finish (1, 2).
BoardModel OneMoveFromSolved() {
  return Board({"#=#", "=_#", "#=#"}, {1, 0}, {1, 2});
}

TEST(MoveStep, RefusedMovesSayWhyAndChangeNothing) {
  struct Case {
    GridPos direction;
    bool movesLeft;
    MoveRefusal refusal;
  };
  const Case cases[] = {
      {kLeft, true, MoveRefusal::CannotSlide},  // fixed ground beyond the empty slot
      {GridPos{0, 0}, true, MoveRefusal::CannotSlide},
      {GridPos{2, 0}, true, MoveRefusal::CannotSlide},
      {kRight, false, MoveRefusal::NoMovesLeft},
  };
  for (const Case& c : cases) {
    BoardState state(OneMoveFromSolved());
    const MoveOutcome outcome = PlayMove(state, c.direction, c.movesLeft);
    EXPECT_EQ(outcome.refusal, c.refusal) << RefusalText(c.refusal);
    EXPECT_FALSE(outcome.Moved());
    EXPECT_TRUE(outcome.redone.empty());
    EXPECT_EQ(state.board.Cells(), OneMoveFromSolved().Cells());
    EXPECT_FALSE(state.solved);
  }
}

TEST(MoveStep, TheCompletingMoveReportsTheRouteAndEndsPlay) {
  BoardState state(OneMoveFromSolved());
  ASSERT_FALSE(state.solved);
  const MoveOutcome outcome = PlayMove(state, kRight, true);
  ASSERT_TRUE(outcome.Moved());
  EXPECT_EQ(outcome.emptyBefore, (GridPos{1, 1}));
  EXPECT_EQ(outcome.emptyAfter, (GridPos{0, 1}));
  EXPECT_TRUE(outcome.solved);
  EXPECT_THAT(Slots(state.search.playerMovePath), ElementsAre(GridPos{1, 0}, GridPos{1, 1}));
  // The landed tile now joins straight rails above and below.
  bool landedRedone = false;
  for (const SlotPiece& p : outcome.redone) {
    if (p.slot == GridPos{1, 1}) landedRedone = p.piece == RailPiece{Rails::Straight, 0};
  }
  EXPECT_TRUE(landedRedone);
  EXPECT_EQ(PlayMove(state, kLeft, true).refusal, MoveRefusal::Solved);

  // A board solved as loaded takes no move at all.
  BoardState loadedSolved(Board({"#=#", "_=#", "#=#"}, {1, 0}, {1, 2}));
  EXPECT_TRUE(loadedSolved.solved);
  EXPECT_EQ(PlayMove(loadedSolved, kLeft, true).refusal, MoveRefusal::Solved);
}

TEST(MoveStep, MinesTurnOnlyOnBoardsWithMines) {
  // The mine at (1, 1) faces down onto the rail below once the empty slot moves away.
  BoardState mines(Board({"##_M", "#M=#", "#=##"}, {1, 0}, {1, 2}));
  const MoveOutcome turned = PlayMove(mines, kUp, true);
  ASSERT_TRUE(turned.Moved());
  EXPECT_EQ(turned.mineTurns.first, 0);

  BoardState plain(OneMoveFromSolved());
  const MoveOutcome none = PlayMove(plain, kRight, true);
  EXPECT_FALSE(none.mineTurns.first);
  EXPECT_FALSE(none.mineTurns.second);
}

// Redoing only the pieces a move lists must leave every tile's piece as a full rebuild would; a
// wrong slot in the list shows up as a stale piece. The finish is fixed ground, so the walk is
// never cut short by a solved board.
TEST(MoveStep, RedonePiecesMatchAFullRebuild) {
  BoardState state(Board({"=o#=o", "o=_=o", "==#=o", "o=o=="}, {1, 0}, {2, 3}));
  const BoardModel& board = state.board;
  std::vector<RailPiece> pieces(static_cast<size_t>(board.SlotCount()));
  for (const SlotPiece& p : UpdatePathCellsGraphics(board)) {
    pieces[static_cast<size_t>(board.SlotIndex(p.slot))] = p.piece;
  }
  std::mt19937 rng(7);
  const GridPos directions[] = {kRight, kLeft, kUp, kDown};
  for (int step = 0; step < 400; ++step) {
    const MoveOutcome move = PlayMove(state, directions[rng() % 4], true);
    if (!move.Moved()) continue;
    std::swap(pieces[static_cast<size_t>(board.SlotIndex(move.emptyBefore))],
              pieces[static_cast<size_t>(board.SlotIndex(move.emptyAfter))]);
    for (const SlotPiece& p : move.redone)
      pieces[static_cast<size_t>(board.SlotIndex(p.slot))] = p.piece;
    for (const SlotPiece& p : UpdatePathCellsGraphics(board)) {
      ASSERT_EQ(pieces[static_cast<size_t>(board.SlotIndex(p.slot))], p.piece) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace railslide
