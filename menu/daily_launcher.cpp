// The date is read when the button is pressed, so a menu left open past midnight opens the new day.
#include "menu/daily_launcher.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/i18n/translation.h"
#include "engine/ui/text.h"
#include "flow/daily_play.h"
#include "progress/daily_record.h"

namespace railslide {

void DailyLauncher::OnStart() {
  if (!streakText) return;
  const int32_t streak = DailyStreak(DayNumber(TodayUtc()));
  streakText->text = streak > 0 ? engine::TrN("streak: %d day", "streak: %d days", streak) : "";
}

void DailyLauncher::OpenToday() {
  StartRoutine(Open());
}

engine::Routine DailyLauncher::Open() {
  // One frame so the press shows before the generator holds the loop.
  co_await engine::NextFrame();
  std::string error;
  if (!DailyPlay::Prepare(TodayUtc(), &error)) {
    engine::Log::Error("daily puzzle: " + error);
    co_return;
  }
  engine::Engine::Current().LoadScene("Main");
}

}  // namespace railslide
