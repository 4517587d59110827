// The completion test's quirks, case by case over hand-drawn boards.
#include "board/route_search.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board_test_util.h"

namespace railslide {
namespace {

using engine::GridPos;
using testing::Board;
using ::testing::ElementsAreArray;
using testing::Slots;

struct RouteCase {
  const char* name;
  std::vector<std::string> rows;
  GridPos start;
  GridPos finish;
  bool solved;
  std::vector<GridPos> route;
  int32_t goldBarsPicked;
  std::vector<GridPos> highlighted;
  std::optional<GridPos> firstMine;  // checked when set
};

void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << c.name;
}

class RouteSearchCases : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteSearchCases, RouteCountAndFlashes) {
  const RouteCase& c = GetParam();
  const BoardModel board = Board(c.rows, c.start, c.finish);
  RouteSearch search;
  EXPECT_EQ(search.IsLevelComplete(board), c.solved);
  EXPECT_THAT(Slots(search.playerMovePath), ElementsAreArray(c.route));
  EXPECT_EQ(search.goldBarsPicked, c.goldBarsPicked);
  EXPECT_THAT(search.highlighted, ElementsAreArray(c.highlighted));
  if (c.firstMine) {
    EXPECT_EQ(engine::WorldToSlot(search.firstMinePosition), *c.firstMine);
  }
}

// Boards are 3 x 3 with start (1, 0) and finish (1, 2) unless the case says otherwise.
constexpr GridPos S{1, 0};
constexpr GridPos F{1, 2};

INSTANTIATE_TEST_SUITE_P(
    Quirks, RouteSearchCases,
    ::testing::Values(
        RouteCase{
            "straight column", {"#=#", "#=#", "_=#"}, S, F, true, {{1, 0}, {1, 1}}, 0, {}, {}},
        RouteCase{"finish right above start", {"#=#", "_=#"}, S, {1, 1}, true, {{1, 0}}, 0, {}, {}},
        RouteCase{
            "gold on the column", {"#=#", "#G#", "_=#"}, S, F, true, {{1, 0}, {1, 1}}, 1, {}, {}},
        // The dead end right of the gold tile fails first and wipes the bar counted on the chain.
        RouteCase{"failed side branch resets the count",
                  {"#=#", "#G=", "_=#"},
                  S,
                  F,
                  false,
                  {{1, 0}, {1, 1}},
                  0,
                  {},
                  {}},
        // At (1, 1) only the gold neighbour is tried, so the start below is never reached.
        RouteCase{"gold neighbour preferred", {"#=#", "#=G", "_=#"}, S, F, false, {}, 0, {}, {}},
        RouteCase{"unreached gold flashes",
                  {"#=###", "#=##G", "_=###"},
                  S,
                  F,
                  false,
                  {{1, 0}, {1, 1}},
                  0,
                  {{4, 1}},
                  {}},
        // The start is accepted without being entered, so its bar is never counted.
        RouteCase{
            "gold on the start", {"#=#", "#=#", "_G#"}, S, F, false, {{1, 0}, {1, 1}}, 0, {}, {}},
        RouteCase{"right before left",
                  {"===", "=_=", "==="},
                  S,
                  F,
                  true,
                  {{1, 0}, {2, 0}, {2, 1}, {2, 2}},
                  0,
                  {},
                  {}},
        RouteCase{"left before down",
                  {"==#", "===", "_=#"},
                  S,
                  F,
                  true,
                  {{1, 0}, {1, 1}, {0, 1}, {0, 2}},
                  0,
                  {},
                  {}},
        // The right branch enters (1, 1) and (0, 2) and fails; they stay marked, so the chain
        // finish, (0, 2), gold, (1, 1), start is never tried.
        RouteCase{"marks are never cleared", {"===", "G==", "#=_"}, S, F, false, {}, 0, {}, {}},
        RouteCase{"tunnel",
                  {"##_=", "###=", "M##M", "=###"},
                  {0, 0},
                  {3, 3},
                  true,
                  {{0, 0}, {0, 1}, {3, 1}, {3, 2}},
                  0,
                  {},
                  GridPos{0, 1}},
        // A mouth entered before the tunnel is left only through it, even with the start below.
        RouteCase{"mouth left only through the tunnel",
                  {"#=##", "#M#_", "#=#M"},
                  S,
                  F,
                  false,
                  {},
                  0,
                  {},
                  GridPos{3, 0}},
        RouteCase{"finish not a rail tile", {"#o#", "#=#", "_=#"}, S, F, false, {}, 0, {}, {}},
        RouteCase{"finish off the board", {"#=#", "#=#", "_=#"}, S, {1, 5}, false, {}, 0, {}, {}}),
    [](const ::testing::TestParamInfo<RouteCase>& param) {
      std::string name = param.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A test that stops because the finish is no rail tile leaves the last test's outputs alone.
TEST(RouteSearch, FailedFinishKeepsPreviousOutputs) {
  RouteSearch search;
  ASSERT_TRUE(search.IsLevelComplete(Board({"##_=", "###=", "M##M", "=###"}, {0, 0}, {3, 3})));
  const auto route = search.playerMovePath;
  EXPECT_FALSE(search.IsLevelComplete(Board({"##_o", "###=", "M##M", "=###"}, {0, 0}, {3, 3})));
  EXPECT_EQ(Slots(search.playerMovePath), Slots(route));
  EXPECT_EQ(engine::WorldToSlot(search.firstMinePosition), (GridPos{0, 1}));
  EXPECT_TRUE(search.minesPassed);
}

// A mouth without a partner is a dead end rather than a read of an unfilled mine slot.
TEST(RouteSearch, LoneMineOpensNoTunnel) {
  RouteSearch search;
  EXPECT_FALSE(search.IsLevelComplete(Board({"#=#", "#M#", "_=#"}, S, F)));
  EXPECT_FALSE(search.minesPassed);
  EXPECT_EQ(search.goldBarsPicked, 0);
}

}  // namespace
}  // namespace railslide
