// Day numbers are stored as ints: they stay below 3 million until the year 9999.
#include "progress/daily_record.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/preferences.h"

namespace railslide {

namespace {

// Keeps the streak of daily solves and each day's fewest moves in the preferences store.
// RecordDailySolve and DailyStreak both start from Read, which answers last -1 and streak 0 when
// nothing plausible is stored. Only RecordDailySolve writes, after working out all its values.
struct Stored {
  int64_t last = -1;
  int32_t streak = 0;
};

Stored Read(int64_t day) {
  Stored s;
  if (!engine::Preferences::HasKey(kDailyLastSolvedKey)) return s;
  s.last = engine::Preferences::GetInt(kDailyLastSolvedKey, -1);
  s.streak = engine::Preferences::GetInt(kDailyStreakKey, 0);
  // Day 0 is the earliest day, so a last day of 2 allows a streak of 3 at most.
  if (s.last < 0 || s.last > day || s.streak < 1 || s.streak > s.last + 1) {
    engine::Log::Error("preferences: the daily streak (" + std::string(kDailyLastSolvedKey) + " " +
                       std::to_string(s.last) + ", " + kDailyStreakKey + " " +
                       std::to_string(s.streak) + ") cannot be right on day " +
                       std::to_string(day) + "; the streak counts from today");
    return {};
  }
  return s;
}

}  // namespace

DailySolve RecordDailySolve(int64_t day, int32_t moves) {
  const Stored s = Read(day);
  DailySolve solve;
  const std::string bestKey = kDailyBestKeyPrefix + std::to_string(day);
  const int32_t best = engine::Preferences::GetInt(bestKey, 0);
  solve.firstToday = s.last != day;
  solve.best = best > 0 && best < moves ? best : moves;
  // With last 100 and streak 4, day 100 keeps 4, day 101 gives 5 and day 102 starts again at 1.
  solve.streak = s.last == day ? s.streak : s.last == day - 1 ? s.streak + 1 : 1;
  engine::Preferences::SetInt(bestKey, solve.best);
  engine::Preferences::SetInt(kDailyLastSolvedKey, static_cast<int>(day));
  engine::Preferences::SetInt(kDailyStreakKey, solve.streak);
  return solve;
}

int32_t DailyStreak(int64_t day) {
  const Stored s = Read(day);
  return s.last == day || s.last == day - 1 ? s.streak : 0;
}

}  // namespace railslide
