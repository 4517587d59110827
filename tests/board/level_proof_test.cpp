// The proof a made level must pass before it is shared: the rules, a route, three stars.
#include "board/level_proof.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/level_file.h"

namespace railslide {
namespace {

using ::testing::HasSubstr;

// Rows are given from the top and must be three strings of three known slot characters, since the
// result of CellFromChar is used unchecked. Start and finish are fixed in the middle column.
Level Made(const std::vector<std::string>& rows, int maxMoves) {
  Level level;
  level.maxMoves = maxMoves;
  level.levelMusic = "level-a";
  level.start = {1, 0};
  level.finish = {1, 2};
  // Built by hand, not through the loader, as the editor builds it: the proof must apply the rules.
  level.size = {3, 3};
  level.itemsShuffled.assign(3, Level::IntArray(std::vector<int32_t>(3, 0)));
  level.extraProps.assign(3, Level::IntArray(std::vector<int32_t>(3, 0)));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      // Turns the picture over: y = 0 is the bottom, so it reads rows[2]. In {"#=#", "o_M", "#=#"}
      // the slot (2, 1) is rows[1][2], the 'M'.
      const Cell cell = *CellFromChar(rows[static_cast<size_t>(2 - y)][static_cast<size_t>(x)]);
      // A slot is split over two tables, its type here and its gold or mine mark in extraProps,
      // both indexed by x first.
      level.itemsShuffled[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] =
          static_cast<int32_t>(cell.type);
      level.extraProps[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] =
          static_cast<int32_t>(cell.extraProperty);
    }
  }
  return level;
}

TEST(LevelProof, AMadeLevelIsRefusedNamingTheRuleItBreaks) {
  // Each level breaks one rule. In the first, the middle slot needs a rail but no loose tile can
  // reach it. In the third, one move out of 4 is a quarter of the limit, which earns two stars;
  // out of 5 it earns three.
  struct Case {
    const char* name;
    Level level;
    const char* verdict;
  };
  const std::vector<Case> cases = {
      {"no route", Made({"#=#", "o_o", "#=#"}, 20), "unsolvable"},
      {"one tunnel mouth", Made({"#=#", "o_M", "#=#"}, 20), "1 mine 'M'"},
      {"an optimum short of three stars", Made({"#=#", "o_=", "#=#"}, 4),
       "the optimum 1 earns only 2 stars under maxMoves 4; raise it to 5"},
      {"no empty slot", Made({"#=#", "o==", "#=#"}, 20), "no empty slot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelProof proof = ProveLevel(c.level);
    EXPECT_FALSE(proof.ok);
    EXPECT_THAT(proof.verdict, HasSubstr(c.verdict));
  }
}

TEST(LevelProof, AWinnableLevelPassesWithItsOptimum) {
  // The rail at (2, 1) slides left into the gap and completes the column, so the optimum is 1. The
  // limit comes from ThreeStarMaxMoves, so the test follows the rating if its tiers move.
  const LevelProof proof = ProveLevel(Made({"#=#", "o_=", "#=#"}, ThreeStarMaxMoves(1)));
  EXPECT_TRUE(proof.ok) << proof.verdict;
  EXPECT_EQ(proof.solved.optimum, 1);
}

}  // namespace
}  // namespace railslide
