// The move rule, the rail pieces and the mine turns over the board model.
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/board_model.h"
#include "board/rail_shapes.h"
#include "board/route_search.h"
#include "board_test_util.h"

namespace railslide {
namespace {

using engine::GridPos;
using testing::Board;
using ::testing::ElementsAre;

// A direction is the way the sliding tile travels, so the empty slot moves the opposite way. y
// grows upward, and Board takes its rows top first, so the last string is y = 0.
constexpr GridPos kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1};

// The tile that would slide sits at the empty slot minus the direction. From (0, 0), kDown takes
// it from (0, 1), while kRight and kUp would need (-1, 0) and (0, -1), which are off the board.
// The two-step direction points at (0, 2), above the two rows.
TEST(MoveRule, OnlyPlainTilesSlideAndNeverOffTheBoard) {
  struct Case {
    const char* rows[2];
    GridPos direction;
    bool allowed;
  };
  // The empty slot is (0, 0); a swipe left slides the tile at (1, 0) into it.
  const Case cases[] = {
      {{"##", "_o"}, kLeft, true},           {{"##", "_="}, kLeft, true},
      {{"##", "_G"}, kLeft, false},          {{"##", "_M"}, kLeft, false},
      {{"##", "_#"}, kLeft, false},          {{"##", "_o"}, kRight, false},
      {{"o#", "_#"}, kDown, true},           {{"o#", "_#"}, kUp, false},
      {{"o#", "_#"}, GridPos{0, -2}, false},
  };
  for (const Case& c : cases) {
    const BoardModel board = Board({c.rows[0], c.rows[1]}, {0, 0}, {0, 1});
    EXPECT_EQ(IsMoveAlowed(board, c.direction), c.allowed)
        << c.rows[0] << "/" << c.rows[1] << " (" << c.direction.x << ", " << c.direction.y << ")";
  }
}

TEST(MoveRule, MoveSwapsTheTilesAndListsTheSevenSlots) {
  // Empty at (2, 1); a move right slides the rail tile from (1, 1).
  BoardModel board = Board({"#####", "#=_##", "#####"}, {1, 0}, {1, 2});
  // Move edits the board in place and returns a value only when the tile really slid, so the
  // result must be checked before it is read.
  const auto move = Move(board, kRight);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->emptyBefore, (GridPos{2, 1}));
  EXPECT_EQ(move->emptyAfter, (GridPos{1, 1}));
  // ElementsAre also pins the order: the slot beyond each end of the slide, the slots above and
  // below the old empty slot, those above and below the new one, and last the tile that landed.
  // The new empty slot (1, 1) is not listed, as it has no piece to draw.
  EXPECT_THAT(move->railSlots,
              ElementsAre(GridPos{3, 1}, GridPos{0, 1}, GridPos{2, 2}, GridPos{2, 0}, GridPos{1, 2},
                          GridPos{1, 0}, GridPos{2, 1}));
  EXPECT_EQ(board.At({2, 1}).type, CellType::Rails);
  EXPECT_EQ(board.At({1, 1}).type, CellType::Empty);
  EXPECT_EQ(board.EmptyCellPosition(), (GridPos{1, 1}));

  const BoardModel before = board;
  // The empty slot is now (1, 1), so moving up would slide (1, 0), which is fixed ground.
  EXPECT_FALSE(Move(board, kUp));  // a refused move changes nothing
  EXPECT_EQ(board.EmptyCellPosition(), before.EmptyCellPosition());
  EXPECT_EQ(board.At({1, 0}), before.At({1, 0}));
}

TEST(RailShapes, EveryCombinationOfOpenSides) {
  struct Case {
    bool up, right, down, left;
    RailPiece piece;
  };
  // Angles are clockwise quarter turns: Turn 0 joins up and right, Turn 90 right and down. Cross3
  // 0 is closed on the left, and each further 90 moves the closed side one step clockwise. A
  // single open side still gets a full Straight, and no open side gives the same Cross4 as four.
  // The 16 rows cover each combination of four flags.
  const Case cases[] = {
      {false, false, false, false, {Rails::Cross4, 0}},
      {true, true, true, true, {Rails::Cross4, 0}},
      {true, false, false, false, {Rails::Straight, 0}},
      {false, false, true, false, {Rails::Straight, 0}},
      {true, false, true, false, {Rails::Straight, 0}},
      {false, true, false, false, {Rails::Straight, 90}},
      {false, false, false, true, {Rails::Straight, 90}},
      {false, true, false, true, {Rails::Straight, 90}},
      {true, true, false, false, {Rails::Turn, 0}},
      {false, true, true, false, {Rails::Turn, 90}},
      {false, false, true, true, {Rails::Turn, 180}},
      {true, false, false, true, {Rails::Turn, 270}},
      {true, true, true, false, {Rails::Cross3, 0}},
      {false, true, true, true, {Rails::Cross3, 90}},
      {true, false, true, true, {Rails::Cross3, 180}},
      {true, true, false, true, {Rails::Cross3, 270}},
  };
  for (const Case& c : cases) {
    // The tile under test is (1, 1); start and finish sit in corners away from it.
    BoardModel board = Board({"###", "#=#", "###"}, {0, 0}, {2, 2});
    const Cell rail{CellType::Rails, ExtraProperty::Normal};
    // The board starts with fixed ground on all four sides, so just the flagged sides open.
    if (c.up) board.SetCell({1, 2}, rail);
    if (c.right) board.SetCell({2, 1}, rail);
    if (c.down) board.SetCell({1, 0}, rail);
    if (c.left) board.SetCell({0, 1}, rail);
    EXPECT_EQ(UpdateGraphicsForCell(board, {1, 1}), c.piece)
        << "up " << c.up << " right " << c.right << " down " << c.down << " left " << c.left;
  }
}

TEST(RailShapes, StartFinishAndGoldNeighbours) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    GridPos slot;
    std::optional<RailPiece> piece;
  };
  // The start also opens downward, off the board: with a rail only to its right it becomes Turn
  // 90, right and down, instead of Straight 90. In the mine case the start slot holds fixed
  // ground, so the side below (1, 1) stays closed and the piece is a Turn, not a Cross3.
  const Case cases[] = {
      {"finish with a rail below", {"#=#", "#=#", "_##"}, {1, 2}, RailPiece{Rails::Straight, 0}},
      {"start with a rail to its right", {"#=#", "###", "_=="}, {1, 0}, RailPiece{Rails::Turn, 90}},
      {"gold neighbour counts as rail", {"#=#", "#=G", "_=#"}, {1, 1}, RailPiece{Rails::Cross3, 0}},
      {"mine neighbour counts as rail", {"#=#", "M=#", "_##"}, {1, 1}, RailPiece{Rails::Turn, 270}},
      {"not a rail tile", {"#=#", "#o#", "_=#"}, {1, 1}, std::nullopt},
      {"off the board", {"#=#", "#o#", "_=#"}, {3, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    const BoardModel board = Board(c.rows, {1, 0}, {1, 2});
    EXPECT_EQ(UpdateGraphicsForCell(board, c.slot), c.piece) << c.name;
  }
}

// Mine angles run 0 for down, 90 for left, 180 for up and 270 for right. No value means that no
// neighbour qualifies and the mine is left as it is.
TEST(MineTurns, PlayFacesTheFirstRailNeighbour) {
  struct Case {
    std::vector<std::string> rows;
    std::optional<int32_t> firstTurn;
  };
  // The mine under test is at (1, 1), the first mine slot; its partner sits at (3, 2).
  const Case cases[] = {
      {{"##_M", "#M=#", "#=##"}, 0},    // below and right: down wins
      {{"#=_M", "=M##", "####"}, 90},   // left and above: left wins
      {{"#=_M", "#M=#", "####"}, 270},  // right before left and up
      {{"#=_M", "#M##", "####"}, 180}, {{"##_M", "#M##", "####"}, std::nullopt},  // keeps its turn
  };
  for (const Case& c : cases) {
    const BoardModel board = Board(c.rows, {1, 0}, {1, 2});
    // The turn checked below is the one of the first mine, so the case only means something if (1,
    // 1) really fills that slot.
    ASSERT_EQ(board.FirstMineIndex(), (GridPos{1, 1}));
    EXPECT_EQ(UpdateMinesRotation(board, false, {}).first, c.firstTurn) << c.rows[0] << c.rows[1];
  }
}

TEST(MineTurns, FinalPathFacesTheRouteAndNotTheFinish) {
  // Route (0, 0), (0, 1), (3, 1), (3, 2) through mouths (0, 1) and (3, 1).
  const BoardModel board = Board({"##_=", "###=", "M##M", "=###"}, {0, 0}, {3, 3});
  RouteSearch search;
  // The search has to run first, because it fills playerMovePath, which the final turn reads to
  // choose a neighbour. The same search object is refilled for the second board.
  ASSERT_TRUE(search.IsLevelComplete(board));
  const MineTurns turns = UpdateMinesRotation(board, true, search.playerMovePath);
  EXPECT_EQ(turns.first, 0);     // (0, 1) faces the start below
  EXPECT_EQ(turns.second, 180);  // (3, 1) faces (3, 2) above

  // Mouth (0, 2) touches only the finish, which the route list does not hold yet.
  const BoardModel top = Board({"M=#_", "###M", "###="}, {3, 0}, {1, 2});
  ASSERT_TRUE(search.IsLevelComplete(top));
  const MineTurns topTurns = UpdateMinesRotation(top, true, search.playerMovePath);
  EXPECT_EQ(topTurns.first, std::nullopt);
  // The second mine is (3, 1), entered from the start at (3, 0) below it, hence 0.
  EXPECT_EQ(topTurns.second, 0);
  // With the flag off, the finish at (1, 2) counts as a rail neighbour even though the path passed
  // in lacks it, so the same mine turns right.
  EXPECT_EQ(UpdateMinesRotation(top, false, search.playerMovePath).first, 270);
}

}  // namespace
}  // namespace railslide
