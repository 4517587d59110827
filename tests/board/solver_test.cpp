// The solver against the game's own rules: optimum, a sequence that works, and no shorter one.
#include "board/solver.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/generator.h"
#include "board/level_file.h"
#include "board/route_search.h"
#include "board_test_util.h"

namespace railslide {
namespace {

using engine::GridPos;
using testing::Board;

// Depth-limited search by brute force, blind to repeated states: slow, but shares nothing with
// the solver except the rules.
bool SolvableWithin(BoardModel board, int depth) {
  RouteSearch search;
  if (search.IsLevelComplete(board)) return true;
  if (depth == 0) return false;
  for (const GridPos d : {GridPos{1, 0}, GridPos{-1, 0}, GridPos{0, 1}, GridPos{0, -1}}) {
    BoardModel next = board;
    if (Move(next, d) && SolvableWithin(next, depth - 1)) return true;
  }
  return false;
}

struct SolverCase {
  std::vector<std::string> rows;
  GridPos start, finish;
};

TEST(Solver, FindsTheOptimumAndASequenceThatSolves) {
  const SolverCase cases[] = {
      {{"#=#", "o_=", "#=#"}, {1, 0}, {1, 2}},
      {{"=o=", "_oo", "==="}, {0, 0}, {2, 2}},
      {{"=oo", "==_", "=o="}, {2, 0}, {0, 2}},
      {{"#=o#", "=_G#", "o=o=", "##=#"}, {2, 0}, {1, 3}},
      {{"o=o=", "=o_o", "M=oM", "=o#o"}, {0, 0}, {3, 3}},
  };
  for (const SolverCase& c : cases) {
    const BoardModel board = Board(c.rows, c.start, c.finish);
    const SolveResult result = Solve(board);
    ASSERT_EQ(result.status, SolveStatus::Solved) << c.rows[0] << " " << result.message;
    ASSERT_EQ(static_cast<int32_t>(result.moves.size()), result.optimum);
    BoardModel played = board;
    for (const GridPos d : result.moves) ASSERT_TRUE(Move(played, d));
    RouteSearch search;
    EXPECT_TRUE(search.IsLevelComplete(played)) << c.rows[0];
    if (result.optimum > 0) {
      EXPECT_FALSE(SolvableWithin(board, result.optimum - 1)) << c.rows[0];
    }
    EXPECT_GE(result.statesExplored, result.optimum + 1);
  }
}

TEST(Solver, SolvedAsLoadedUnsolvableAndUnsupported) {
  const SolveResult loaded = Solve(Board({"#=#", "#=#", "_=#"}, {1, 0}, {1, 2}));
  EXPECT_EQ(loaded.status, SolveStatus::Solved);
  EXPECT_EQ(loaded.optimum, 0);
  EXPECT_TRUE(loaded.moves.empty());

  const SolveResult stuck = Solve(Board({"#=#", "o#o", "_=#"}, {1, 0}, {1, 2}));
  EXPECT_EQ(stuck.status, SolveStatus::Unsolvable);
  EXPECT_EQ(stuck.optimum, -1);

  const SolveResult noEmpty = Solve(Board({"#=#", "ooo", "o=#"}, {1, 0}, {1, 2}));
  EXPECT_EQ(noEmpty.status, SolveStatus::Unsupported);

  // The finish is no rail tile here, so only the state limit ends the search.
  const SolveResult limited =
      Solve(Board({"=oo=", "o=_o", "=oo=", "o==o"}, {1, 0}, {2, 3}), SolveLimits{3});
  EXPECT_EQ(limited.status, SolveStatus::Unknown);
  EXPECT_EQ(limited.statesExplored, 3);
  EXPECT_EQ(limited.optimum, -1);
  EXPECT_TRUE(limited.moves.empty());
  EXPECT_THAT(limited.message, ::testing::HasSubstr("unknown"));
}

// The sliced search keeps its open list and visited table between steps, so however it is
// sliced it ends where one whole search ends: same status, optimum, line and state counts.
TEST(Solver, SlicedSearchEndsAsTheWholeOne) {
  const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(file.database) << file.error;
  struct Case {
    BoardModel board;
    SolveLimits limits;
  };
  SolveLimits noRoom;
  noRoom.maxMoves = 3;
  const Case cases[] = {
      {Board({"#=o#", "=_G#", "o=o=", "##=#"}, {2, 0}, {1, 3}), {}},
      {Board({"o=o=", "=o_o", "M=oM", "=o#o"}, {0, 0}, {3, 3}), {}},
      {Board({"#=#", "o#o", "_=#"}, {1, 0}, {1, 2}), {}},
      {Board({"=oo=", "o=_o", "=oo=", "o==o"}, {1, 0}, {2, 3}), SolveLimits{40}},
      {*BoardModel::FromLevel(file.database->levels.at(59)).board, noRoom},
      {*BoardModel::FromLevel(file.database->levels.at(59)).board, {}},
      {*BoardModel::FromLevel(file.database->levels.at(59)).board, SolveLimits::Hint()},
  };
  for (const Case& c : cases) {
    const SolveResult whole = Solve(c.board, c.limits);
    for (const int64_t budget : {1, 7, 500}) {
      SolveSearch sliced(c.board, c.limits);
      int steps = 1;
      while (!sliced.Step(budget)) ++steps;
      EXPECT_TRUE(sliced.Done());
      const SolveResult& r = sliced.Result();
      const std::string what = "budget " + std::to_string(budget) + ": " + whole.message;
      EXPECT_EQ(r.status, whole.status) << what;
      EXPECT_EQ(r.optimum, whole.optimum) << what;
      EXPECT_EQ(r.moves, whole.moves) << what;
      EXPECT_EQ(r.statesExplored, whole.statesExplored) << what;
      EXPECT_EQ(r.statesExpanded, whole.statesExpanded) << what;
      EXPECT_EQ(r.message, whole.message) << what;
      // The slices were real: a budget smaller than the work took several steps.
      if (whole.statesExpanded > budget) {
        EXPECT_GT(steps, 1) << what;
      }
    }
  }
}

// A board past 64 slots takes the wide states, and from 8 x 8 always the stronger bound; 8 x 8
// itself fits 64 bits once no spare bit follows each row. Padded with fixed tiles to 8 x 8 and to
// 9 x 9, a shipped 7 x 7 level keeps its slots in the same order, so the search must go exactly as
// on 7 x 7 with that bound: same optimum, line and state counts. A shift that wrapped a tile from
// one row's end to the next row would show here.
TEST(Solver, LargerBoardsSearchAsTheSmallOnes) {
  const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(file.database) << file.error;
  const Level& level = file.database->levels.at(99);
  const BoardModel small = *BoardModel::FromLevel(level).board;
  ASSERT_EQ(small.Size(), (GridPos{7, 7}));
  SolveLimits stronger;
  stronger.countPlainMoves = true;
  stronger.nearestFirst = true;
  for (const GridPos size : {GridPos{8, 8}, GridPos{9, 9}}) {
    BoardModel padded(size, small.Start(), small.Finish());
    for (int32_t x = 0; x < 7; ++x) {
      for (int32_t y = 0; y < 7; ++y) padded.SetCell({x, y}, small.At({x, y}));
    }
    for (const SolveLimits& limits : {SolveLimits{}, SolveLimits::Hint()}) {
      SolveLimits smallLimits = stronger;
      smallLimits.maxStates = limits.maxStates;
      smallLimits.dropCovered = limits.dropCovered;
      const SolveResult a = Solve(small, smallLimits);
      const SolveResult b = Solve(padded, limits);
      const std::string what = std::to_string(size.x) + " x " + std::to_string(size.y);
      ASSERT_EQ(a.status, SolveStatus::Solved) << a.message;
      EXPECT_EQ(b.status, SolveStatus::Solved) << what << ": " << b.message;
      EXPECT_EQ(b.optimum, a.optimum) << what;
      EXPECT_EQ(b.moves, a.moves) << what;
      EXPECT_EQ(b.statesExplored, a.statesExplored) << what;
      EXPECT_EQ(b.statesExpanded, a.statesExpanded) << what;
    }
  }
}

// Dropping the states another covers, and those past the move limit, must never lose the
// optimum: on boards far into a careless play, where the empty slot has wandered and many states
// share their rail tiles, the hint's search gives the same optimum (or the same "no room") with
// and without it, with fewer states.
TEST(Solver, DroppingCoveredStatesKeepsTheOptimum) {
  const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(file.database) << file.error;
  engine::Pcg32 random(29);
  int64_t kept = 0, all = 0;
  for (const size_t number : {40, 55, 70, 85, 90, 95, 100, 104}) {
    const Level& level = file.database->levels.at(number - 1);
    BoardModel board = *BoardModel::FromLevel(level).board;
    const int32_t made = PlayerWalk(board, level.maxMoves / 2, random);
    SolveLimits dropping = SolveLimits::Hint();
    dropping.maxMoves = level.maxMoves - made;
    SolveLimits keeping = dropping;
    keeping.dropCovered = false;
    const SolveResult a = Solve(board, dropping);
    const SolveResult b = Solve(board, keeping);
    const std::string what = "level " + std::to_string(number) + " after " + std::to_string(made);
    ASSERT_NE(b.status, SolveStatus::Unknown) << what;
    EXPECT_EQ(a.status, b.status) << what;
    EXPECT_EQ(a.optimum, b.optimum) << what;
    EXPECT_EQ(a.moves.size(), b.moves.size()) << what;
    EXPECT_LE(a.statesExplored, b.statesExplored) << what;
    kept += a.statesExplored;
    all += b.statesExplored;
    // States past the move limit are never stored: with the limit at the optimum the line is
    // still found, one move short there is none, and it says so.
    if (b.status != SolveStatus::Solved || b.optimum == 0) continue;
    for (const int32_t limit : {b.optimum, b.optimum - 1}) {
      SolveLimits tight = dropping;
      tight.maxMoves = limit;
      const SolveResult t = Solve(board, tight);
      EXPECT_EQ(t.status, limit == b.optimum ? SolveStatus::Solved : SolveStatus::Unsolvable)
          << what << ", limit " << limit;
      if (t.status == SolveStatus::Solved) {
        EXPECT_EQ(t.optimum, b.optimum) << what;
      }
      if (t.status == SolveStatus::Unsolvable) {
        EXPECT_THAT(t.message, ::testing::HasSubstr("within " + std::to_string(limit))) << what;
      }
    }
  }
  EXPECT_LT(kept, all);
}

// 128 slots are the widest state (11 x 11); past it the solver says so instead of guessing.
TEST(Solver, ElevenByElevenSolvesAndLargerIsRefusedByName) {
  const auto Column = [](GridPos size) {
    // A rail column from the start up to the finish, one tile short, beside a plain column.
    BoardModel board(size, {0, 0}, {0, size.y - 1});
    for (int32_t y = 0; y < size.y; ++y) {
      board.SetCell({0, y}, Cell{y == 3 ? CellType::Movable : CellType::Rails});
      board.SetCell({1, y}, Cell{y == 3 ? CellType::Rails : CellType::Movable});
    }
    board.SetCell({1, 4}, Cell{CellType::Empty});
    return board;
  };
  const SolveResult eleven = Solve(Column({11, 11}));
  ASSERT_EQ(eleven.status, SolveStatus::Solved) << eleven.message;
  EXPECT_TRUE(SolvableWithin(Column({11, 11}), eleven.optimum));
  EXPECT_FALSE(SolvableWithin(Column({11, 11}), eleven.optimum - 1));
  const SolveResult wider = Solve(Column({12, 11}));
  EXPECT_EQ(wider.status, SolveStatus::Unsupported);
  EXPECT_THAT(wider.message, ::testing::HasSubstr("11 x 11"));
}

}  // namespace
}  // namespace railslide
