// The date picks the board's shape and the seeds; the generator, deterministic by seed, does the
// rest.
#include "board/daily.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace railslide {

namespace {

// Turns a date into a level request and runs the generator on it. DailyRequest takes the board's
// shape from the weekday and the first seed from DayNumber; DailyLevel then tries up to eight
// consecutive seeds and keeps the first level made. Multiplying the day number by this same count
// keeps the dates' seed ranges apart: day 1 has 8 to 15, day 2 has 16 to 23.
constexpr int32_t kSeedsPerDay = 8;

struct Shape {
  engine::GridPos size;
  int32_t gold;
  bool tunnel;
  int32_t minOptimum, maxOptimum;
};

// Monday first, as ISO numbers the days.
constexpr Shape kWeek[7] = {
    {{4, 4}, 0, false, 8, 10}, {{4, 5}, 1, false, 10, 12}, {{5, 5}, 1, false, 12, 14},
    {{5, 5}, 0, true, 12, 16}, {{5, 6}, 2, false, 14, 18}, {{6, 6}, 1, true, 16, 20},
    {{6, 6}, 2, true, 18, 22},
};

std::chrono::year_month_day Ymd(DailyDate d) {
  return {std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
          std::chrono::day{static_cast<unsigned>(d.day)}};
}

}  // namespace

std::optional<DailyDate> ParseDailyDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // With digits assured everywhere but at the dashes, std::stoi below cannot throw.
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  }
  const DailyDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                       std::stoi(text.substr(8, 2))};
  // The calendar check refuses well-formed text such as 2023-02-29.
  if (date.year < 2000 || !Ymd(date).ok()) return std::nullopt;
  return date;
}

std::string DailyDateText(DailyDate date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year),
                static_cast<int>(date.month), static_cast<int>(date.day));
  return text;
}

DailyDate TodayUtc() {
  // The system clock counts in UTC, so flooring to whole days changes the date at UTC midnight,
  // whatever the local time zone.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day ymd{today};
  return {static_cast<int32_t>(ymd.year()),
          static_cast<int32_t>(static_cast<unsigned>(ymd.month())),
          static_cast<int32_t>(static_cast<unsigned>(ymd.day()))};
}

int64_t DayNumber(DailyDate date) {
  return std::chrono::sys_days{Ymd(date)}.time_since_epoch().count();
}

GenerateRequest DailyRequest(DailyDate date) {
  const std::chrono::weekday weekday{std::chrono::sys_days{Ymd(date)}};
  // iso_encoding runs from 1 for Monday to 7 for Sunday, hence the minus one.
  const Shape& shape = kWeek[weekday.iso_encoding() - 1];
  GenerateRequest request;
  request.size = shape.size;
  request.gold = shape.gold;
  request.tunnel = shape.tunnel;
  request.minOptimum = shape.minOptimum;
  request.maxOptimum = shape.maxOptimum;
  request.count = 1;
  request.seed = static_cast<uint64_t>(DayNumber(date)) * kSeedsPerDay;
  request.tracks = {"level-a", "level-b", "level-c", "level-d"};
  // Gives 1 for Monday, 0 for Thursday and 3 for Sunday, within the four tracks listed above.
  request.trackOffset = static_cast<int32_t>(weekday.iso_encoding() % 4);
  return request;
}

DailyMaking::DailyMaking(DailyDate date, const std::atomic<bool>* cancel)
    : date_(date), cancel_(cancel), request_(DailyRequest(date)) {
  request_.cancel = cancel;
  first_ = request_.seed;
  search_.emplace(request_);
}

bool DailyMaking::Step(int64_t budget) {
  if (done_) return true;
  if (!search_->Step(budget)) return false;
  GenerateResult made = search_->Take();
  if (!made.levels.empty()) {
    daily_.level = std::move(made.levels.front());
    daily_.seed = request_.seed;
    daily_.error.clear();
    done_ = true;
    return true;
  }
  daily_.error = made.error;
  if ((cancel_ && cancel_->load()) || ++seed_ >= kSeedsPerDay) {
    if (!(cancel_ && cancel_->load())) {
      daily_.error = "no seed of " + DailyDateText(date_) + " made its level: " + daily_.error;
    }
    done_ = true;
    return true;
  }
  request_.seed = first_ + static_cast<uint64_t>(seed_);
  search_.emplace(request_);
  return false;
}

DailyResult DailyLevel(DailyDate date, const std::atomic<bool>* cancel) {
  DailyMaking making(date, cancel);
  while (!making.Step(std::numeric_limits<int64_t>::max())) {
  }
  return making.Take();
}

}  // namespace railslide
