// The daily puzzle: one board per date, the weekday's shape, and dates read strictly.
#include "board/daily.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "board/solver.h"
#include "tools/levels/generate_command.h"
#include "tools/levels/levels_tool.h"

namespace railslide {
namespace {

// Runs the command line tool inside the test process with an empty standard input and returns its
// exit code. Output and error text are copied out only when the caller passes a pointer.
int Tool(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
  args.insert(args.begin(), "railslide-levels");
  std::vector<const char*> argv;
  // These pointers refer to the strings in `args`, so the program name has to be inserted before
  // this loop; changing the vector afterwards could leave them dangling.
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream o, e;
  const int code = RunLevelsTool(static_cast<int>(argv.size()), argv.data(), in, o, e);
  if (out) *out = o.str();
  if (err) *err = e.str();
  return code;
}

// A week from Monday 2026-12-21: each day's board has its shape, its optimum in range, and the
// same date makes the same level file, which the designers' check passes.
TEST(Daily, EachWeekdayItsShapeTheSameBoardEveryRunAndItValidates) {
  // The process id keeps test runs going on at the same time from overwriting each other's file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("railslide-daily-" + std::to_string(::getpid()) + ".json");
  struct Day {
    int32_t day;
    engine::GridPos size;
    int32_t gold;
    bool tunnel;
    int32_t lo, hi;
  };
  // Monday to Sunday: size, gold bars, tunnel, then the lowest and highest optimum, both
  // inclusive. Thursday the 24th is 5 x 5 with no gold, a tunnel and 12 to 16 moves.
  const Day week[] = {{21, {4, 4}, 0, false, 8, 10},  {22, {4, 5}, 1, false, 10, 12},
                      {23, {5, 5}, 1, false, 12, 14}, {24, {5, 5}, 0, true, 12, 16},
                      {25, {5, 6}, 2, false, 14, 18}, {26, {6, 6}, 1, true, 16, 20},
                      {27, {6, 6}, 2, true, 18, 22}};
  for (const Day& d : week) {
    const DailyDate date{2026, 12, d.day};
    const DailyResult daily = DailyLevel(date);
    ASSERT_TRUE(daily.level) << d.day << ": " << daily.error;
    const Level& level = daily.level->level;
    EXPECT_EQ(level.size, d.size) << d.day;
    const BoardModel board = *BoardModel::FromLevel(level).board;
    EXPECT_EQ(board.GoldBarsAmount(), d.gold) << d.day;
    EXPECT_EQ(board.HasMines(), d.tunnel) << d.day;
    // Solved afresh from the level, so the optimum the daily puzzle claims is checked and not
    // taken on its word.
    const SolveResult solved = Solve(board);
    ASSERT_EQ(solved.status, SolveStatus::Solved);
    EXPECT_EQ(solved.optimum, daily.level->optimum);
    EXPECT_GE(solved.optimum, d.lo) << d.day;
    EXPECT_LE(solved.optimum, d.hi) << d.day;

    std::string first, second;
    ASSERT_EQ(Tool({"daily", "--date", DailyDateText(date)}, &first), 0);
    ASSERT_EQ(Tool({"daily", "--date", DailyDateText(date)}, &second), 0);
    EXPECT_EQ(first, second);
    // Ties the command to the library call: the tool must print exactly the level that DailyLevel
    // returned above.
    EXPECT_EQ(first, LevelsFileText({level}));
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // validate opens the file.
    std::ofstream(file) << first;
    std::string err;
    EXPECT_EQ(Tool({"validate", file.string()}, nullptr, &err), 0) << d.day << ": " << err;
  }
  std::filesystem::remove(file);
  // Consecutive dates are one apart, also across the turn of the year.
  EXPECT_EQ(DayNumber({2026, 12, 22}) - DayNumber({2026, 12, 21}), 1);
  EXPECT_EQ(DayNumber({2027, 1, 1}) - DayNumber({2026, 12, 31}), 1);
}

TEST(Daily, DatesAreReadStrictly) {
  EXPECT_EQ(ParseDailyDate("2026-02-28"), (DailyDate{2026, 2, 28}));
  EXPECT_EQ(ParseDailyDate("2028-02-29"), (DailyDate{2028, 2, 29}));
  // 2026 is no leap year, unlike 2028 above. The 1999 date is a real one, so the year has a lower
  // limit as well as a format.
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "26-01-01", "1999-12-31",
                          "2026-01-01x", "2026/01/01", "", "abcd-ef-gh"}) {
    EXPECT_FALSE(ParseDailyDate(bad)) << bad;
    std::string err;
    // A bad date ends with exit code 2, where the successful runs above return 0.
    EXPECT_EQ(Tool({"daily", "--date", bad}, nullptr, &err), 2) << bad;
    EXPECT_NE(err.find("is not a date YYYY-MM-DD"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace railslide
