// The daily puzzle's record in the preferences store: the streak of days solved, each day's best.
#pragma once

#include <cstdint>

namespace railslide {

inline constexpr const char* kDailyLastSolvedKey = "dailyLastSolved";  // day number, since 1970
inline constexpr const char* kDailyStreakKey = "dailyStreak";
inline constexpr const char* kDailyBestKeyPrefix = "dailyBest.";  // + day number: fewest moves

struct DailySolve {
  bool firstToday = false;  // the day's first solve, the one that pays stars
  int32_t streak = 0;       // days solved in a row, this one included
  int32_t best = 0;         // the day's fewest moves so far
};

// Records a solve of the day `day` in `moves`. A stored streak that cannot be right (negative, or
// a last day after this one) is reported in the log and counted from this day afresh.
DailySolve RecordDailySolve(int64_t day, int32_t moves);
// The streak as it stands on `day`: 0 once a day has been missed.
int32_t DailyStreak(int64_t day);

}  // namespace railslide
