// The editor's model: painted layouts are refused by rule, or scrambled into a proven level.
#include "board/level_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/generator.h"
#include "board/level_code.h"
#include "board/level_proof.h"

namespace railslide {
namespace {

using ::testing::HasSubstr;

TEST(LevelEditor, APaintedLevelIsRefusedNamingTheRule) {
  // The paint functions capture nothing, so they fit a plain function pointer. Each one spoils a
  // fresh blank painting in one way.
  struct Case {
    const char* name;
    void (*paint)(PaintedLevel&);
    const char* error;
  };
  const Case cases[] = {
      {"no route",
       [](PaintedLevel& p) {
         // An obstacle in the middle column cuts the route that the blank painting comes with.
         p.Paint({2, 2}, 'o');
       },
       "no route"},
      {"one tunnel mouth",
       [](PaintedLevel& p) {
         p.Paint({2, 3}, 'M');
       },
       "1 mine 'M'"},
      {"a second empty slot",
       [](PaintedLevel& p) {
         // The blank painting already has its one empty slot elsewhere, so this makes two.
         p.Paint({0, 0}, '_');
       },
       "2 empty slots"},
      {"a start off the rails", [](PaintedLevel& p) { p.startX = 0; }, "not a rail slot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintedLevel painted = PaintedLevel::Blank({5, 5});
    c.paint(painted);
    const MadeResult made = MakeLevel(painted, EditorDifficulty::Easy, 1);
    EXPECT_FALSE(made.level);
    EXPECT_THAT(made.error, HasSubstr(c.error));
  }
}

TEST(LevelEditor, AGoodPaintingBecomesAProvenShareableLevel) {
  PaintedLevel painted = PaintedLevel::Blank({5, 6});
  painted.Paint({0, 0}, '#');
  painted.Paint({2, 1}, 'G');  // on the route, so the rider must pass it
  const MadeResult made = MakeLevel(painted, EditorDifficulty::Medium, 7);
  ASSERT_TRUE(made.level) << made.error;
  // Medium must land between 7 and 14 moves, counted as the fewest that solve the scrambled board.
  EXPECT_GE(made.optimum, 7);
  EXPECT_LE(made.optimum, 14);
  EXPECT_EQ(made.level->maxMoves, GeneratedMaxMoves(made.optimum));
  // The level is solved again from its own data, so the optimum MakeLevel reports is checked and
  // not just believed.
  const LevelProof proof = ProveLevel(*made.level);
  EXPECT_TRUE(proof.ok) << proof.verdict;
  EXPECT_EQ(proof.solved.optimum, made.optimum);
  const Level asPainted = PaintedAsLevel(painted, 1);
  // PaintedAsLevel puts the painting, unscrambled, in itemsShuffled, while the made level keeps
  // its solved layout in items. The two must agree, or the player would be solving towards
  // something that was not painted.
  ASSERT_EQ(made.level->items.size(), asPainted.itemsShuffled.size());
  for (size_t x = 0; x < asPainted.itemsShuffled.size(); ++x) {
    EXPECT_EQ(made.level->items[x].ints, asPainted.itemsShuffled[x].ints);
  }
  // Must hold before the comparison below, since two failed encodings would also compare equal.
  ASSERT_TRUE(EncodeLevel(*made.level).code);
  // The same painting and seed give the same level.
  EXPECT_EQ(EncodeLevel(*MakeLevel(painted, EditorDifficulty::Medium, 7).level).code,
            EncodeLevel(*made.level).code);
}

TEST(LevelEditor, ResizingKeepsWhatFitsAndTheEndsOnTheBoard) {
  PaintedLevel painted = PaintedLevel::Blank({7, 7});
  painted.Paint({1, 1}, '#');
  painted.startX = 6;
  // Column 6 does not exist on a board 3 wide, so the start moves to the last column, 2. A slot
  // off the board reads as '?'.
  painted.Resize({3, 4});
  EXPECT_EQ(painted.rows.size(), 4u);
  EXPECT_EQ(painted.At({1, 1}), '#');
  EXPECT_EQ(painted.startX, 2);
  EXPECT_EQ(painted.At({5, 5}), '?');
}

}  // namespace
}  // namespace railslide
