// Level database look-ups, the level file's layout, the content checks and the star rating.
#include "board/level.h"

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/difficulty.h"
#include "board/generator.h"
#include "board/level_file.h"
#include "board/rating.h"
#include "board/solver.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace railslide {
namespace {

using engine::GridPos;
using ::testing::HasSubstr;

TEST(LevelsDatabase, GetLevelClampsAndInitLogs) {
  LevelsDatabase database;
  for (int i = 0; i < 30; ++i) {
    Level level;
    level.maxMoves = i + 1;
    database.levels.push_back(level);
  }
  EXPECT_EQ(database.LevelsCount(), 30);
  EXPECT_EQ(database.GetLevel(-3).maxMoves, 1);
  EXPECT_EQ(database.GetLevel(29).maxMoves, 30);
  EXPECT_EQ(database.GetLevel(30).maxMoves, 30);
  EXPECT_EQ(database.GetLevel(1000).maxMoves, 30);

  engine::LogCapture log;
  database.Init();
  EXPECT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Init Levels Database"));
}

TEST(LevelsDatabase, EmptyDatabaseHandsOutABlankLevel) {
  LevelsDatabase database;
  EXPECT_EQ(database.LevelsCount(), 0);
  EXPECT_EQ(database.GetLevel(0).size, (GridPos{0, 0}));
}

// Rows run from the top of the screen; tables are x-major with y = 0 at the bottom.
TEST(LevelFile, GridBecomesXMajorTables) {
  const auto result = ParseLevelText(R"({"maxMoves": 9, "music": "level-b", "start": [1, 0],
      "finish": [2, 3], "grid": ["M#=", "#o=", "G_=", "M=="], "solved": ["M#=", "#o=", "G=_", "M=="],
      "isLevelCorrect": true})",
                                     "test");
  ASSERT_TRUE(result.level) << result.error;
  const Level& level = *result.level;
  EXPECT_EQ(level.size, (GridPos{3, 4}));
  ASSERT_EQ(level.itemsShuffled.size(), 3u);
  ASSERT_EQ(level.itemsShuffled[2].ints.size(), 4u);
  // Slot (2, 0) is the last character of the last row: the bottom-right slot on screen.
  EXPECT_EQ(level.itemsShuffled[2].ints[0], static_cast<int32_t>(CellType::Rails));
  EXPECT_EQ(level.extraProps[2].ints[0], static_cast<int32_t>(ExtraProperty::Normal));
  EXPECT_EQ(level.extraProps[0].ints[0], static_cast<int32_t>(ExtraProperty::Mine));
  EXPECT_EQ(level.extraProps[0].ints[1], static_cast<int32_t>(ExtraProperty::Gold));
  EXPECT_EQ(level.itemsShuffled[1].ints[1], static_cast<int32_t>(CellType::Empty));
  EXPECT_EQ(level.items[2].ints[1], static_cast<int32_t>(CellType::Empty));
  EXPECT_EQ(level.levelMusic, "level-b");
  EXPECT_TRUE(level.isLevelCorrect);
  EXPECT_FALSE(level.needUpdateShuffle);
  EXPECT_EQ(level.maxMoves, 9);

  const auto board = BoardModel::FromLevel(level);
  ASSERT_TRUE(board.board);
  EXPECT_EQ(GridRows(*board.board), (std::vector<std::string>{"M#=", "#o=", "G_=", "M=="}));
}

// Shape and type errors of fields the content rules do not cover; the rules themselves are
// exercised through the tool.
TEST(LevelFile, FieldErrorsNameTheField) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"maxMoves": 9.5, "music": "a", "start": [0, 0], "finish": [0, 1], "grid": ["=", "="]})",
       "\"maxMoves\" must be a whole number"},
      {R"({"maxMoves": 9, "music": "", "start": [0, 0], "finish": [0, 1], "grid": ["="]})",
       "\"music\" must be a track name"},
      {R"({"maxMoves": 9, "music": "a", "start": [0], "finish": [0, 1], "grid": ["="]})",
       "\"start\" must be a slot [x, y]"},
      {R"({"maxMoves": 9, "music": "a", "start": [0, 0], "grid": ["="]})",
       "missing field \"finish\""},
      {R"({"maxMoves": 9, "music": "a", "start": [0, 0], "finish": [0, 1], "grid": ["="], "x": 1})",
       "unknown field \"x\""},
      {R"({"maxMoves": 4294967296, "music": "a", "start": [0, 0], "finish": [0, 1], "grid": ["="]})",
       "\"maxMoves\" is out of range"},
      {R"({"maxMoves": 9, "music": "a", "start": [1, 0], "finish": [1, 1], "grid": ["#=", "_="],
          "solved": ["=#", "_="]})",
       "\"solved\" changes the fixed slot (0, 1)"},
      {R"([1, 2])", "a level must be a JSON object"},
  };
  for (const Case& c : cases) {
    const auto result = ParseLevelText(c.json, "in");
    EXPECT_FALSE(result.level) << c.json;
    EXPECT_THAT(result.error, HasSubstr(std::string("in: ") + c.message)) << c.json;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

// The file cannot spell gold off a rail tile, but a record built in code can.
TEST(LevelFile, ContentRulesOnARecord) {
  auto level = *ParseLevelText(R"({"maxMoves": 9, "music": "a", "start": [1, 0], "finish": [1, 2],
      "grid": ["#=#", "o_=", "#=#"]})",
                               "in")
                    .level;
  EXPECT_EQ(CheckContentRules(level), std::nullopt);
  level.extraProps[0].ints[1] = static_cast<int32_t>(ExtraProperty::Gold);
  EXPECT_EQ(CheckContentRules(level), "gold bar at (0, 1) is not on a rail slot");
  level.extraProps[0].ints[1] = 0;
  level.itemsShuffled[2].ints.pop_back();
  EXPECT_THAT(*CheckContentRules(level), HasSubstr("column 2"));
  level.itemsShuffled[2].ints.push_back(static_cast<int32_t>(CellType::Static));
  level.size = {3, 4};
  EXPECT_TRUE(CheckContentRules(level).has_value());
}

TEST(Rating, BoundariesGoToTheBetterTier) {
  struct Case {
    int32_t moves, maxMoves, stars;
  };
  const Case cases[] = {
      {11, 20, 1}, {9, 20, 2},  {3, 20, 3},  {10, 20, 2}, {4, 20, 3}, {5, 20, 2},
      {2, 10, 3},  {3, 10, 2},  {5, 10, 2},  {6, 10, 1},  {0, 5, 3},  {-4, 1, 3},
      {1, 1, 1},   {20, 20, 1}, {25, 20, 1}, {3, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StarsForMoves(c.moves, c.maxMoves), c.stars) << c.moves << " of " << c.maxMoves;
  }
  for (int32_t allowance = 1; allowance <= 60; ++allowance) {
    for (int32_t moves = -5; moves < allowance + 5; ++moves) {
      ASSERT_GE(StarsForMoves(moves, allowance), StarsForMoves(moves + 1, allowance))
          << moves << " of " << allowance;
    }
  }
}

// The music manager resolves these names, so the file may use no others.
// Seven chapters of twenty: the starter levels first, boards that grow to 7 x 7 and then a
// chapter of 8 x 8, neighbours on different tracks, every level under its own id, and each chapter
// opening with a breather. How each chapter climbs is railslide-levels curve --check's to say
// (board_shipped_levels_curve).
TEST(ShippedLevels, SevenChaptersEachOpeningWithABreather) {
  const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(file.database) << file.error;
  const auto& levels = file.database->levels;
  ASSERT_EQ(levels.size(), 140u);
  EXPECT_GE(file.database->order, 2);
  const std::set<std::string> tracks = {"level-a", "level-b", "level-c", "level-d"};
  std::vector<int32_t> optima;
  std::set<int32_t> ids;
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_TRUE(tracks.count(levels[i].levelMusic)) << "level " << i + 1;
    if (i > 0) {
      EXPECT_NE(levels[i].levelMusic, levels[i - 1].levelMusic) << "level " << i + 1;
    }
    ids.insert(levels[i].id);
    const GridPos most = i < 20 ? GridPos{5, 6} : i < 120 ? GridPos{7, 7} : GridPos{8, 8};
    EXPECT_GE(levels[i].size.x, 3);
    EXPECT_GE(levels[i].size.y, 3);
    EXPECT_LE(levels[i].size.x, most.x) << "level " << i + 1;
    EXPECT_LE(levels[i].size.y, most.y) << "level " << i + 1;
    const BoardModel board = *BoardModel::FromLevel(levels[i]).board;
    const SolveResult solved = Solve(board);
    ASSERT_EQ(solved.status, SolveStatus::Solved) << "level " << i + 1;
    optima.push_back(solved.optimum);
    // The editor gives made levels the same move limit for their optimum.
    EXPECT_EQ(levels[i].maxMoves, GeneratedMaxMoves(solved.optimum)) << "level " << i + 1;
  }
  // Saves name the first 120 levels by these ids; the chapter added later takes new ones, so no
  // saved record lands on it.
  EXPECT_EQ(ids.size(), levels.size());
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 140);
  for (size_t i = 120; i < levels.size(); ++i) {
    EXPECT_GT(levels[i].id, 120) << "level " << i + 1;
    EXPECT_EQ(levels[i].size, (GridPos{8, 8})) << "level " << i + 1;
    EXPECT_LE(optima[i], 40) << "level " << i + 1;
  }
  // The first three teach, as they always did.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(levels[static_cast<size_t>(i)].id, i + 1);
  EXPECT_EQ(levels.front().size, (GridPos{3, 3}));
  for (size_t chapter = 1; chapter < 7; ++chapter) {
    const size_t first = chapter * 20;
    EXPECT_LT(optima[first], optima[first - 1])
        << "chapter " << chapter + 1 << " opens with a breather";
  }
}

// Damaged copies of the shipped file: every one loads or gives one line, and none crashes
// (this runs under the sanitizers).
TEST(ShippedLevels, DamagedCopiesNeverCrash) {
  std::string error;
  const auto bytes = engine::ReadFileBytes(RAILSLIDE_LEVELS_FILE, &error);
  ASSERT_TRUE(bytes) << error;
  const std::string original(bytes->begin(), bytes->end());
  std::mt19937 rng(1234);
  const std::string alphabet = "_o=#GMx[]{},:\"0123456789-. \n";
  const std::string content = "_o=#GMx0123456789-";
  for (int round = 0; round < 400; ++round) {
    std::string text = original;
    // Odd rounds keep the JSON intact and damage slots and numbers, to reach the level checks.
    const bool inside = round % 2 == 1;
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
      size_t at = rng() % text.size();
      if (inside) {
        while (content.find(text[at]) == std::string::npos || text[at] == 'x')
          at = (at + 1) % text.size();
      }
      const std::string& pool = inside ? content : alphabet;
      switch (rng() % 3) {
        case 0:
          text[at] = pool[rng() % pool.size()];
          break;
        case 1:
          text.erase(at, inside ? 1 : 1 + rng() % 8);
          break;
        default:
          text.insert(at, 1, pool[rng() % pool.size()]);
          break;
      }
    }
    const auto result = ParseLevelsText(text, "damaged");
    if (!result.database) {
      EXPECT_EQ(result.error.rfind("damaged: ", 0), 0u) << result.error;
      EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
  }
}

}  // namespace
}  // namespace railslide
