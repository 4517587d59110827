// The daily puzzle: one generated level per UTC date, the same on every machine.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "board/generator.h"

namespace railslide {

struct DailyDate {
  int32_t year = 1970;
  int32_t month = 1;  // 1 to 12
  int32_t day = 1;    // 1 to the month's last
  friend bool operator==(const DailyDate&, const DailyDate&) = default;
};

// YYYY-MM-DD, a real day of the years 2000 to 9999; none otherwise.
std::optional<DailyDate> ParseDailyDate(const std::string& text);
std::string DailyDateText(DailyDate date);
DailyDate TodayUtc();
// Days since 1970-01-01: consecutive dates differ by one.
int64_t DayNumber(DailyDate date);

// The weekday's board (Monday 4 x 4 up to Sunday 6 x 6 with two gold bars and a tunnel) with the
// day's first seed.
GenerateRequest DailyRequest(DailyDate date);

struct DailyResult {
  std::optional<GeneratedLevel> level;
  uint64_t seed = 0;  // the seed that met the day
  std::string error;  // when no seed of the day's sequence did
};

// Seeds of the day's fixed sequence are tried in turn until one meets the day. `cancel`, set
// from another thread, ends the work early with an error.
DailyResult DailyLevel(DailyDate date, const std::atomic<bool>* cancel = nullptr);

// Arrangements one step of the sliced making solves at most: well under a millisecond, in a
// browser too, so a frame stops close to its share of time.
inline constexpr int64_t kDailySlice = 32;

// DailyLevel in the generator's steps, for a frame loop with no thread to make it on; the level
// is the same whatever the steps.
class DailyMaking {
 public:
  explicit DailyMaking(DailyDate date, const std::atomic<bool>* cancel = nullptr);
  // True once the level is made or no seed made it; Take() then gives the result, once.
  bool Step(int64_t budget);
  DailyResult Take() { return std::move(daily_); }

 private:
  DailyDate date_;
  const std::atomic<bool>* cancel_;
  GenerateRequest request_;
  uint64_t first_ = 0;
  int32_t seed_ = 0;  // which of the day's seeds the search works on
  std::optional<GenerateSearch> search_;
  DailyResult daily_;
  bool done_ = false;
};

}  // namespace railslide
