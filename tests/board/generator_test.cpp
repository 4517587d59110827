// The generator's levels against an exhaustive search over the board model, and its promises:
// routes through every gold bar and the tunnel, the same output for the same seed.
#include "board/generator.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/daily.h"
#include "board/route_search.h"
#include "board/solver.h"
#include "board_test_util.h"
#include "engine/core/random.h"
#include "tools/levels/generate_command.h"

namespace railslide {
namespace {

using engine::GridPos;

BoardModel BoardOf(const Level& level, bool solved) {
  Level copy = level;
  if (solved) copy.itemsShuffled = level.items;
  return *BoardModel::FromLevel(copy).board;
}

// Breadth first over whole boards with nothing but Move and the route search: no merged tiles,
// no bound, no walks. -1 when no arrangement completes the route.
int32_t ExhaustiveOptimum(const BoardModel& start) {
  // One character of tile type a slot; the extra properties never move off their slots.
  const auto Key = [](const BoardModel& b) {
    std::string key(static_cast<size_t>(b.SlotCount()), '0');
    for (int32_t i = 0; i < b.SlotCount(); ++i) {
      key[static_cast<size_t>(i)] =
          static_cast<char>('0' + static_cast<int>(b.At(b.SlotAt(i)).type));
    }
    return key;
  };
  std::unordered_map<std::string, int32_t> seen{{Key(start), 0}};
  std::deque<BoardModel> queue{start};
  while (!queue.empty()) {
    const BoardModel board = queue.front();
    queue.pop_front();
    const int32_t depth = seen[Key(board)];
    RouteSearch search;
    if (search.IsLevelComplete(board)) return depth;
    for (const GridPos d : {GridPos::Right(), GridPos::Left(), GridPos::Up(), GridPos::Down()}) {
      BoardModel next = board;
      if (Move(next, d) && seen.emplace(Key(next), depth + 1).second) queue.push_back(next);
    }
  }
  return -1;
}

GenerateRequest Request(GridPos size, int32_t gold, bool tunnel, int32_t min, int32_t max,
                        int32_t count, uint64_t seed) {
  GenerateRequest r;
  r.size = size;
  r.gold = gold;
  r.tunnel = tunnel;
  r.minOptimum = min;
  r.maxOptimum = max;
  r.count = count;
  r.seed = seed;
  r.tracks = {"level-a", "level-b", "level-c", "level-d"};
  return r;
}

TEST(Generator, ClaimedOptimaAreExactAndRoutesPassEveryGoldBarAndTheTunnel) {
  const GenerateRequest requests[] = {
      Request({3, 3}, 0, false, 2, 9, 6, 1),
      Request({3, 4}, 1, false, 3, 12, 6, 2),
      Request({4, 3}, 1, true, 2, 12, 4, 3),
      Request({4, 4}, 2, false, 4, 12, 4, 4),
  };
  for (const GenerateRequest& request : requests) {
    const GenerateResult result = Generate(request);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(static_cast<int32_t>(result.levels.size()), request.count);
    for (const GeneratedLevel& g : result.levels) {
      const BoardModel board = BoardOf(g.level, false);
      const std::string where = GridRows(board)[0] + "/" + std::to_string(board.Size().y);
      EXPECT_EQ(ExhaustiveOptimum(board), g.optimum) << where;
      EXPECT_GE(g.optimum, request.minOptimum);
      EXPECT_LE(g.optimum, request.maxOptimum);
      EXPECT_EQ(g.level.maxMoves, 5 * g.optimum + 5);
      EXPECT_EQ(board.GoldBarsAmount(), request.gold);
      EXPECT_EQ(board.HasMines(), request.tunnel);

      const BoardModel solved = BoardOf(g.level, true);
      RouteSearch search;
      ASSERT_TRUE(search.IsLevelComplete(solved)) << where;
      const auto route = testing::Slots(search.playerMovePath);
      for (int32_t i = 0; i < solved.SlotCount(); ++i) {
        const GridPos p = solved.SlotAt(i);
        if (solved.At(p).HasGoldBar() || solved.At(p).IsMine()) {
          EXPECT_NE(std::find(route.begin(), route.end(), p), route.end()) << where;
        }
      }
      EXPECT_EQ(search.minesPassed, request.tunnel) << where;
    }
  }
}

// From 8 x 8 a board is searched for a line within the range only, dropping covered states; the
// first search keeps every state. Each search's levels carry the optimum that the other, whole
// search proves, inside the range.
TEST(Generator, EightByEightOptimaHoldWithEitherSearch) {
  for (const bool keep : {false, true}) {
    GenerateRequest request = Request({8, 8}, 1, true, 10, 16, 2, 3);
    request.keepEveryState = keep;
    const GenerateResult result = Generate(request);
    ASSERT_TRUE(result.error.empty()) << result.error;
    for (const GeneratedLevel& g : result.levels) {
      const BoardModel board = BoardOf(g.level, false);
      SolveLimits other = keep ? SolveLimits::Hint() : SolveLimits{};
      other.maxStates = 20'000'000;
      const SolveResult proof = Solve(board, other);
      ASSERT_EQ(proof.status, SolveStatus::Solved) << proof.message;
      EXPECT_EQ(proof.optimum, g.optimum) << GridRows(board)[0] << (keep ? " kept" : "");
      EXPECT_GE(g.optimum, request.minOptimum);
      EXPECT_LE(g.optimum, request.maxOptimum);
    }
  }
}

// The fast path merges tiles and walks the empty slot; random boards, solvable or not, must get
// the optimum that plain breadth-first search over the model gets.
TEST(Generator, SolverAgreesWithExhaustiveSearchOnRandomBoards) {
  engine::Pcg32 random(11);
  const char kinds[] = {'o', 'o', '=', '=', '#', 'G'};
  int32_t unsolvable = 0;
  for (int trial = 0; trial < 90; ++trial) {
    // 4 x 4 boards with few rails have long optima and many plain tiles to walk over, where a
    // search that takes its states out of order goes wrong.
    const int32_t width = 3 + trial % 2;
    const int32_t height = 3 + (trial % 3 == 2 ? 1 : 0);
    std::vector<std::string> rows(static_cast<size_t>(height),
                                  std::string(static_cast<size_t>(width), 'o'));
    for (auto& row : rows) {
      for (char& c : row) c = kinds[random.Range(0, 6)];
    }
    const GridPos start{random.Range(0, width), 0};
    const GridPos finish{random.Range(0, width), height - 1};
    rows[static_cast<size_t>(height - 1)][static_cast<size_t>(start.x)] = '=';
    rows[0][static_cast<size_t>(finish.x)] = '=';
    rows[1][static_cast<size_t>(random.Range(0, width))] = '_';
    if (height == 4) {
      // Mostly plain tiles and a rail-free middle: long walks for the empty slot.
      for (size_t r = 1; r + 1 < rows.size(); ++r) {
        for (char& c : rows[r]) c = c == '_' ? '_' : (random.Range(0, 4) == 0 ? '=' : 'o');
      }
    }
    const BoardModel board = testing::Board(rows, start, finish);
    const SolveResult fast = Solve(board);
    const SolveResult hint = Solve(board, SolveLimits::Hint());
    const int32_t exhaustive = ExhaustiveOptimum(board);
    std::string drawn;
    for (const auto& row : rows) drawn += row + "/";
    EXPECT_EQ(fast.optimum, exhaustive) << drawn;
    EXPECT_EQ(fast.status, exhaustive < 0 ? SolveStatus::Unsolvable : SolveStatus::Solved);
    EXPECT_EQ(hint.optimum, exhaustive) << "hint bound: " << drawn;
    if (exhaustive < 0) ++unsolvable;
  }
  // Both outcomes must have been put to the test.
  EXPECT_GT(unsolvable, 0);
  EXPECT_LT(unsolvable, 90);
}

// A 6 x 6 board where a cheaper way to a state turns up only after costlier ones were taken
// out: a search that never goes back to a lower bucket answers 22 here instead of 20.
TEST(Generator, SolverKeepsTheOptimumWhenTheBoundMisleads) {
  const BoardModel board =
      testing::Board({"=_=#oo", "ooo=oo", "Go=ooo", "o#oo=o", "oo=ooo", "o#==#o"}, {3, 0}, {0, 5});
  const SolveResult fast = Solve(board);
  ASSERT_EQ(fast.status, SolveStatus::Solved) << fast.message;
  EXPECT_EQ(fast.optimum, ExhaustiveOptimum(board));
  EXPECT_EQ(fast.optimum, 20);
  EXPECT_EQ(Solve(board, SolveLimits::Hint()).optimum, 20);
}

// The steps a frame loop takes make the levels one whole run makes, through the tunnel check's
// second solve too; and so does the daily puzzle made in them.
TEST(Generator, InStepsTheSameLevelsAndTheSameDailyPuzzle) {
  const auto Text = [](const GenerateResult& r) {
    std::vector<Level> levels;
    for (const auto& g : r.levels) levels.push_back(g.level);
    return LevelsFileText(levels) + r.error + std::to_string(r.attempts);
  };
  for (const GenerateRequest& request :
       {Request({4, 4}, 1, true, 6, 12, 2, 5), Request({4, 4}, 0, false, 30, 40, 1, 5)}) {
    const std::string whole = Text(Generate(request));
    for (const int64_t budget : {1, 7}) {
      GenerateSearch search(request);
      int steps = 1;
      while (!search.Step(budget)) ++steps;
      EXPECT_EQ(Text(search.Take()), whole) << "budget " << budget;
      EXPECT_GT(steps, 10);
    }
  }
  const DailyDate thursday{2026, 12, 24};  // 5 x 5 with a tunnel
  const DailyResult whole = DailyLevel(thursday);
  ASSERT_TRUE(whole.level) << whole.error;
  DailyMaking making(thursday);
  while (!making.Step(3)) {
  }
  const DailyResult sliced = making.Take();
  ASSERT_TRUE(sliced.level) << sliced.error;
  EXPECT_EQ(sliced.seed, whole.seed);
  EXPECT_EQ(LevelsFileText({sliced.level->level}), LevelsFileText({whole.level->level}));
}

TEST(Generator, SameSeedSameBytesAndAnotherSeedOtherLevels) {
  const GenerateRequest request = Request({5, 5}, 1, false, 6, 12, 3, 42);
  const auto Text = [](const GenerateResult& r) {
    std::vector<Level> levels;
    for (const auto& g : r.levels) levels.push_back(g.level);
    return LevelsFileText(levels);
  };
  const std::string first = Text(Generate(request));
  EXPECT_EQ(Text(Generate(request)), first);
  GenerateRequest other = request;
  other.seed = 43;
  EXPECT_NE(Text(Generate(other)), first);
  // The text is a level file the game's loader takes as it is.
  const LevelsFileResult loaded = ParseLevelsText(first, "generated");
  ASSERT_TRUE(loaded.database) << loaded.error;
  EXPECT_EQ(loaded.database->LevelsCount(), 3);
  // Neighbours get different tracks.
  for (int32_t i = 1; i < 3; ++i) {
    EXPECT_NE(loaded.database->GetLevel(i).levelMusic, loaded.database->GetLevel(i - 1).levelMusic);
  }
}

TEST(Generator, RequestsItCannotMeetEndWithAReason) {
  struct Case {
    GenerateRequest request;
    const char* error;
  };
  GenerateRequest noTracks = Request({4, 4}, 0, false, 2, 5, 1, 1);
  noTracks.tracks.clear();
  GenerateRequest tooMuchGround = Request({4, 4}, 0, false, 2, 5, 1, 1);
  tooMuchGround.ground = 13;
  GenerateRequest noBudget = Request({4, 4}, 0, false, 2, 5, 1, 1);
  noBudget.limits.maxStates = 0;
  GenerateRequest tight = Request({3, 3}, 0, false, 40, 45, 1, 1);
  tight.maxAttempts = 30;
  const Case cases[] = {
      {Request({11, 10}, 0, false, 2, 5, 1, 1), "--size 11x10: boards run from 2 x 3 to 10 x 10"},
      {Request({4, 4}, 7, false, 2, 5, 1, 1), "--gold 7: from 0 to 6 gold bars"},
      {Request({4, 4}, 0, false, 6, 5, 1, 1), "--optimum 6-5: needs 1 <= MIN <= MAX"},
      {Request({4, 4}, 0, false, 2, 5, 0, 1), "--count 0: from 1 to 500"},
      {tooMuchGround, "--ground 13: too many for a 4 x 4 board"},
      {noTracks, "no music tracks"},
      {noBudget, "--budget 0: the solver needs at least 1 state"},
      {tight, "found 0 of 1 levels on a 3 x 3 board with optimum 40-45 after 30 boards"},
  };
  for (const Case& c : cases) {
    const GenerateResult result = Generate(c.request);
    EXPECT_THAT(result.error, ::testing::HasSubstr(c.error));
    EXPECT_TRUE(result.levels.empty());
  }
}

}  // namespace
}  // namespace railslide
