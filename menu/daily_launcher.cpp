// The date is read when the button is pressed, so a menu left open past midnight opens the new day.
#include "menu/daily_launcher.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/daily_play.h"
#include "progress/daily_record.h"

namespace railslide {

// Nothing of the scene is touched here: it may be gone already.
DailyLauncher::~DailyLauncher() {
  StopWorker();
}

void DailyLauncher::OnStart() {
  ShowStreak();
}

void DailyLauncher::ShowStreak() {
  if (!streakText) return;
  const int32_t streak = DailyStreak(DayNumber(TodayUtc()));
  streakText->text = streak > 0 ? engine::TrN("streak: %d day", "streak: %d days", streak) : "";
}

void DailyLauncher::OpenToday() {
  if (making_) return;
  making_ = true;
  if (button) button->interactable = false;
  if (streakText) streakText->text = engine::Tr("Making today's puzzle...");
  StartRoutine(Open());
}

engine::Routine DailyLauncher::Open() {
  const DailyDate date = TodayUtc();
  DailyResult daily;
  if (inSlices) {
    // One frame so the cue shows before the making takes its first share.
    co_await engine::NextFrame();
    DailyMaking making(date);
    for (;;) {
      const auto until = std::chrono::steady_clock::now() + frameShare;
      bool done = false;
      while (!(done = making.Step(kDailySlice)) && std::chrono::steady_clock::now() < until) {
      }
      if (done) break;
      co_await engine::NextFrame();
    }
    daily = making.Take();
  } else {
#ifdef RAILSLIDE_DAILY_WORKER
    Join();  // one cancelled earlier stops at its next board
    cancel_ = false;
    made_.reset();
    worker_ = std::thread([this, date] {
      DailyResult made = make(date, &cancel_);
      std::lock_guard lock(mutex_);
      made_ = std::move(made);
    });
    std::optional<DailyResult> made;
    while (!made) {
      co_await engine::NextFrame();
      std::lock_guard lock(mutex_);
      made.swap(made_);
    }
    Join();
    daily = std::move(*made);
#else
    daily = make(date, nullptr);
#endif
  }
  making_ = false;
  if (button) button->interactable = true;
  ShowStreak();
  std::string error;
  if (!DailyPlay::Use(date, std::move(daily), &error)) {
    engine::Log::Error("daily puzzle: " + error);
    co_return;
  }
  engine::Engine::Current().LoadScene("Main");
}

// The engine stops the routine as the launcher goes out of sight.
void DailyLauncher::OnDisable() {
  Cancel();
}

void DailyLauncher::OnDestroy() {
  StopWorker();
}

void DailyLauncher::StopWorker() {
#ifdef RAILSLIDE_DAILY_WORKER
  cancel_ = true;
#endif
  Join();
}

void DailyLauncher::Cancel() {
#ifdef RAILSLIDE_DAILY_WORKER
  cancel_ = true;
#endif
  if (!making_) return;
  making_ = false;
  if (button) button->interactable = true;
  ShowStreak();
}

void DailyLauncher::Join() {
#ifdef RAILSLIDE_DAILY_WORKER
  if (worker_.joinable()) worker_.join();
#endif
}

}  // namespace railslide
