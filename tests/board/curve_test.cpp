// The greedy player, twin routes and the rank correlation the curve check is built on.
#include "board/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/level_file.h"
#include "board/solver.h"

namespace railslide {
namespace {

BoardModel Board(const std::string& text) {
  const LevelResult level = ParseLevelText(text, "test");
  EXPECT_TRUE(level.level) << level.error;
  return *BoardModel::FromLevel(*level.level).board;
}

// Two boards of one solved route, start and finish, that shipped as levels 6 and 8; the first is
// won by always taking the move that looks best.
constexpr const char* kObvious =
    R"({"maxMoves": 35, "music": "a", "start": [1, 0], "finish": [2, 4],
        "grid": ["o_=o", "o==o", "oGoo", "oo=o", "o=oo"]})";
constexpr const char* kTwin =
    R"({"maxMoves": 45, "music": "a", "start": [1, 0], "finish": [2, 4],
        "grid": ["o#=o", "o==o", "oG#o", "o_oo", "#=o="]})";
// One slide of the rail on the right.
constexpr const char* kOneSlide =
    R"({"maxMoves": 20, "music": "a", "start": [1, 0], "finish": [1, 2],
        "grid": ["#=#", "o_=", "#=#"]})";
// Two gold bars behind ground: the rails that look best to link first block the way.
constexpr const char* kMisleading =
    R"({"maxMoves": 65, "music": "a", "start": [3, 0], "finish": [2, 4],
        "grid": ["oo=oo", "o#Go=", "o#o=o", "oo#Go", "oo_=o"]})";

TEST(GreedyPlayer, WinsOnlyWhereTheObviousMoveIsTheAnswer) {
  struct Case {
    const char* name;
    const char* level;
    bool solvedAtOptimum;
  };
  for (const Case c : {Case{"one slide", kOneSlide, true}, Case{"obvious", kObvious, true},
                       Case{"twin", kTwin, false}, Case{"misleading", kMisleading, false}}) {
    const BoardModel board = Board(c.level);
    const SolveResult solved = Solve(board);
    ASSERT_EQ(solved.status, SolveStatus::Solved) << c.name;
    const GreedyPlay play = PlayGreedy(board, solved.optimum);
    EXPECT_EQ(play.solved, c.solvedAtOptimum) << c.name;
    if (play.solved) {
      EXPECT_EQ(play.moves, solved.optimum) << c.name;
    }
    // Given room it never makes more moves than allowed.
    const GreedyPlay longer = PlayGreedy(board, 3 * solved.optimum);
    EXPECT_LE(longer.moves, 3 * solved.optimum) << c.name;
  }
}

TEST(SolvedRouteKey, TwinsShareItAndOtherBoardsDoNot) {
  const BoardModel obvious = Board(kObvious);
  const BoardModel twin = Board(kTwin);
  const std::string a = SolvedRouteKey(obvious, Solve(obvious).moves);
  const std::string b = SolvedRouteKey(twin, Solve(twin).moves);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  const BoardModel other = Board(kOneSlide);
  EXPECT_NE(SolvedRouteKey(other, Solve(other).moves), a);
  // Moves that leave the board unsolved name no route.
  EXPECT_EQ(SolvedRouteKey(obvious, {}), "");
}

TEST(RankCorrelation, OfARowWithItsOrder) {
  struct Case {
    std::vector<int32_t> values;
    double rho;
  };
  for (const Case& c : {Case{{}, 0.0}, Case{{7}, 0.0}, Case{{4, 4, 4}, 0.0},
                        Case{{1, 2, 3, 9}, 1.0}, Case{{9, 3, 2, 1}, -1.0}, Case{{2, 1, 3, 4}, 0.8},
                        Case{{1, 2, 2, 3}, 3.0 / std::sqrt(10.0)}}) {
    EXPECT_NEAR(RankCorrelation(c.values), c.rho, 1e-9) << ::testing::PrintToString(c.values);
  }
}

}  // namespace
}  // namespace railslide
