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

}  // namespace railslide
