// One daily level at a time, alive from the menu's press until the game scene that plays it ends.
#include "flow/daily_play.h"

#include <optional>

namespace railslide {

namespace {

struct Session {
  Level level;
  DailyDate date;
  int32_t optimum = 0;
};

std::optional<Session>& Current() {
  static std::optional<Session> session;
  return session;
}

}  // namespace

bool DailyPlay::Prepare(DailyDate date, std::string* error) {
  return Use(date, DailyLevel(date), error);
}

bool DailyPlay::Use(DailyDate date, DailyResult daily, std::string* error) {
  if (!daily.level) {
    if (error) *error = daily.error;
    return false;
  }
  Current() = Session{std::move(daily.level->level), date, daily.level->optimum};
  return true;
}

bool DailyPlay::Active() {
  return Current().has_value();
}
Level* DailyPlay::CurrentLevel() {
  return Current() ? &Current()->level : nullptr;
}
DailyDate DailyPlay::Date() {
  return Current() ? Current()->date : DailyDate{};
}
int32_t DailyPlay::Optimum() {
  return Current() ? Current()->optimum : 0;
}
void DailyPlay::End() {
  Current().reset();
}

}  // namespace railslide
