// Hints against the solver and the rules: following them is optimal, each one takes the optimum
// down by one, and a board with no room left gets no move.
#include "board/hint.h"

#include <gtest/gtest.h>

#include "board/level_file.h"
#include "board/route_search.h"
#include "board_test_util.h"
#include "engine/core/random.h"

namespace railslide {
namespace {

using engine::GridPos;

const std::vector<Level>& ShippedLevels() {
  static const std::vector<Level> levels = [] {
    auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
    return file.database ? file.database->levels : std::vector<Level>{};
  }();
  return levels;
}

BoardModel StartOf(const Level& level) {
  return *BoardModel::FromLevel(level).board;
}

TEST(Hint, FollowingTheHintsSolvesEveryShippedLevelInTheOptimum) {
  ASSERT_FALSE(ShippedLevels().empty());
  for (size_t i = 0; i < ShippedLevels().size(); ++i) {
    const Level& level = ShippedLevels()[i];
    BoardModel board = StartOf(level);
    const SolveResult best = Solve(board);
    ASSERT_EQ(best.status, SolveStatus::Solved) << "level " << i + 1;
    int32_t made = 0;
    RouteSearch search;
    while (!search.IsLevelComplete(board)) {
      const Hint hint = FindHint(board, level.maxMoves - made);
      ASSERT_EQ(hint.status, HintStatus::Move)
          << "level " << i + 1 << " after " << made << ": " << hint.note;
      ASSERT_EQ(hint.optimum, best.optimum - made) << "level " << i + 1;
      ASSERT_TRUE(Move(board, *hint.move));
      ++made;
    }
    EXPECT_EQ(made, best.optimum) << "level " << i + 1;
    EXPECT_EQ(FindHint(board, level.maxMoves - made).status, HintStatus::Solved);
  }
}

// From boards a careless player reaches, the hint's move (in either order) takes the optimum down
// by one, and in the fixed order no earlier direction does.
TEST(Hint, FromRandomlyPlayedBoardsTheMoveTakesTheOptimumDownByOne) {
  engine::Pcg32 random(11);
  const GridPos order[] = {GridPos::Right(), GridPos::Left(), GridPos::Up(), GridPos::Down()};
  int checked = 0;
  for (size_t i = 0; i < ShippedLevels().size(); i += 7) {
    BoardModel board = StartOf(ShippedLevels()[i]);
    for (int k = 0; k < 6; ++k) Move(board, order[random.Range(0, 4)]);
    for (const HintOrder how : {HintOrder::Fast, HintOrder::Fixed}) {
      const Hint hint = FindHint(board, -1, how);
      if (hint.status == HintStatus::Solved) continue;
      ASSERT_EQ(hint.status, HintStatus::Move) << "level " << i + 1 << ": " << hint.note;
      BoardModel next = board;
      ASSERT_TRUE(Move(next, *hint.move));
      const SolveResult after = Solve(next);
      ASSERT_EQ(after.status, SolveStatus::Solved);
      EXPECT_EQ(after.optimum, hint.optimum - 1) << "level " << i + 1;
      ++checked;
      if (how != HintOrder::Fixed) continue;
      for (const GridPos d : order) {
        if (d == *hint.move) break;
        BoardModel other = board;
        if (!Move(other, d)) continue;
        EXPECT_NE(Solve(other).optimum, hint.optimum - 1)
            << "level " << i + 1 << ": an earlier direction";
      }
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(Hint, NoMoveWhenNothingFitsTheMovesLeftOrTheBoundIsPassed) {
  const BoardModel board = testing::Board({"#=o#", "=_G#", "o=o=", "##=#"}, {2, 0}, {1, 3});
  const SolveResult best = Solve(board);
  ASSERT_EQ(best.status, SolveStatus::Solved);
  ASSERT_GT(best.optimum, 1);
  struct Case {
    int32_t maxMoves;
    SolveLimits limits;
    HintStatus status;
  };
  const Case cases[] = {
      {best.optimum, SolveLimits::Hint(), HintStatus::Move},
      {-1, SolveLimits::Hint(), HintStatus::Move},
      {best.optimum - 1, SolveLimits::Hint(), HintStatus::NoSolution},
      {0, SolveLimits::Hint(), HintStatus::NoSolution},
      {-1, SolveLimits{2}, HintStatus::TooHard},
  };
  for (const Case& c : cases) {
    const Hint hint = FindHint(board, c.maxMoves, HintOrder::Fast, c.limits);
    EXPECT_EQ(hint.status, c.status) << "max " << c.maxMoves << " budget " << c.limits.maxStates;
    EXPECT_EQ(hint.move.has_value(), c.status == HintStatus::Move);
    if (c.status != HintStatus::Move) {
      EXPECT_FALSE(hint.note.empty());
    }
  }
  BoardModel dead = testing::Board({"#=#", "o_o", "#o#"}, {1, 0}, {1, 2});
  EXPECT_EQ(FindHint(dead, -1).status, HintStatus::NoSolution);
}

// Both ways of running the search give the answer FindHint gives, once, and a new Begin or a
// Cancel drops the answer of the one before.
TEST(Hint, TheThreadAndTheFrameSearchAnswerOnce) {
  const BoardModel first = StartOf(ShippedLevels().back());
  const BoardModel second = testing::Board({"#=o#", "=_G#", "o=o=", "##=#"}, {2, 0}, {1, 3});
  const Hint expected = FindHint(second, -1);
  std::unique_ptr<HintSearch> searches[] = {MakeHintSearch(), MakeFrameHintSearch(),
                                            MakeFrameHintSearch(std::chrono::microseconds{1}),
                                            MakeStateSlicedHintSearch(kHintSlice)};
  for (auto& search : searches) {
    EXPECT_FALSE(search->Busy());
    EXPECT_FALSE(search->Poll());
    search->Begin(first, -1);
    search->Begin(second, -1);
    EXPECT_TRUE(search->Busy());
    std::optional<Hint> answer;
    while (!(answer = search->Poll())) {
    }
    EXPECT_EQ(answer->optimum, expected.optimum);
    EXPECT_EQ(answer->move, expected.move);
    EXPECT_FALSE(search->Busy());
    EXPECT_FALSE(search->Poll());
    search->Begin(first, -1);
    search->Cancel();
    EXPECT_FALSE(search->Busy());
    EXPECT_FALSE(search->Poll());
    search->Begin(second, -1);
    while (!(answer = search->Poll())) {
    }
    EXPECT_EQ(answer->optimum, expected.optimum);
  }
  // The worker and a sliced frame search may look ahead; a whole search in the asking frame may
  // not, or a test's or autoplay's frames would differ run to run.
  EXPECT_TRUE(searches[0]->SearchesAhead());
  EXPECT_FALSE(searches[1]->SearchesAhead());
  EXPECT_TRUE(searches[2]->SearchesAhead());
  EXPECT_TRUE(searches[3]->SearchesAhead());
}

// On the frame loop with a frame's share of time, the hardest shipped board takes many frames
// and still ends on the hint FindHint gives.
TEST(Hint, TheFrameSearchInSlicesEndsOnTheSameHint) {
  const BoardModel board = StartOf(ShippedLevels().back());
  const Hint expected = FindHint(board, -1);
  std::unique_ptr<HintSearch> search = MakeFrameHintSearch(std::chrono::microseconds{200});
  search->Begin(board, -1);
  int frames = 1;
  std::optional<Hint> answer;
  while (!(answer = search->Poll())) ++frames;
  EXPECT_GT(frames, 1);
  EXPECT_EQ(answer->status, HintStatus::Move);
  EXPECT_EQ(answer->optimum, expected.optimum);
  EXPECT_EQ(answer->line, expected.line);
}

// A search the player waits on takes the larger share of each frame from the press on, and
// the next search goes back to the small one; the answer stays the same.
TEST(Hint, AnAskedSearchTakesALargerShareOfEachFrame) {
  const BoardModel board = StartOf(ShippedLevels().back());
  const Hint expected = FindHint(board, -1);
  std::unique_ptr<HintSearch> search = MakeStateSlicedHintSearch(kHintSlice);
  const auto framesTo = [&](int askAt) {
    search->Begin(board, -1);
    int frames = 1;
    std::optional<Hint> answer;
    for (; !(answer = search->Poll()); ++frames) {
      if (frames == askAt) search->Asked();
    }
    EXPECT_EQ(answer->optimum, expected.optimum);
    EXPECT_EQ(answer->move, expected.move);
    return frames;
  };
  const int ahead = framesTo(-1);
  const int asked = framesTo(1);
  const int again = framesTo(-1);
  ASSERT_GT(ahead, 10);
  const double ratio = static_cast<double>(kHintAskedFrameBudget.count()) /
                       static_cast<double>(kHintFrameBudget.count());
  EXPECT_LE(asked, static_cast<int>(ahead / ratio) + 2);
  EXPECT_EQ(again, ahead) << "the share of a search nobody asked for stays small";
}

}  // namespace
}  // namespace railslide
