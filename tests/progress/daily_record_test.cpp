// The daily streak and the day's best in the preferences store.
#include "progress/daily_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/data_folder.h"
#include "engine/core/preferences.h"

namespace railslide {
namespace {

class DailyRecord : public ::testing::Test {
 protected:
  // Gives each test an empty store in a temporary folder. The process id in the name keeps test
  // processes that run side by side apart. The override must come before Reload, which would
  // otherwise read from the usual folder.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("railslide-daily-record-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    engine::DataFolder::SetOverride(dir_.string());
    engine::Preferences::Reload();
  }
  void TearDown() override {
    // Restores the usual folder before reloading, so the store no longer depends on the directory
    // deleted last.
    engine::DataFolder::Reset();
    engine::Preferences::Reload();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

// Days 100 and 101 in a row, 101 again, 102 missed, then 103.
TEST_F(DailyRecord, TheStreakAcrossThreeDaysWithOneMissed) {
  struct Step {
    int64_t day;
    int32_t moves;
    bool first;
    int32_t streak, best;
  };
  // Fewer moves are better, and the best belongs to its day: day 101 starts at 15 despite the 12
  // of day 100, drops to 11, and 14 does not change it. Solving again on the same day leaves the
  // streak alone.
  const Step steps[] = {{100, 12, true, 1, 12},
                        {101, 15, true, 2, 15},
                        {101, 11, false, 2, 11},
                        {101, 14, false, 2, 11},
                        {103, 9, true, 1, 9}};
  for (const Step& s : steps) {
    const DailySolve solve = RecordDailySolve(s.day, s.moves);
    EXPECT_EQ(solve.firstToday, s.first) << "day " << s.day;
    EXPECT_EQ(solve.streak, s.streak) << "day " << s.day;
    EXPECT_EQ(solve.best, s.best) << "day " << s.day;
  }
  EXPECT_EQ(DailyStreak(103), 1);
  // Day 104 still shows the streak because it can be continued that day; by 105 a full day has
  // been missed.
  EXPECT_EQ(DailyStreak(104), 1);
  EXPECT_EQ(DailyStreak(105), 0);
  // Kept on disk: a fresh read of the store sees the same.
  engine::Preferences::Reload();
  EXPECT_EQ(engine::Preferences::GetInt(std::string(kDailyBestKeyPrefix) + "101"), 11);
  // Day 104 directly follows 103, so the streak of 1 grows to 2.
  EXPECT_EQ(RecordDailySolve(104, 20).streak, 2);
}

TEST_F(DailyRecord, AStreakThatCannotBeRightStartsAfresh) {
  struct Case {
    int last, streak;
  };
  // In turn: a last solve in the future, a negative streak, a zero streak, and a last solve long
  // before day 100.
  for (const Case c : {Case{200, 3}, Case{99, -4}, Case{99, 0}, Case{3, 50}}) {
    engine::Preferences::SetInt(kDailyLastSolvedKey, c.last);
    engine::Preferences::SetInt(kDailyStreakKey, c.streak);
    // Reading comes before recording, so the bad values themselves must read as 0, not only be
    // replaced by the next solve.
    EXPECT_EQ(DailyStreak(100), 0) << c.last << " " << c.streak;
    const DailySolve solve = RecordDailySolve(100, 10);
    EXPECT_TRUE(solve.firstToday);
    EXPECT_EQ(solve.streak, 1) << c.last << " " << c.streak;
  }
}

}  // namespace
}  // namespace railslide
