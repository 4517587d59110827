// The main menu's daily puzzle button: makes today's level and opens the game scene on it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "board/daily.h"
#include "engine/core/component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace railslide {

// Where the platform has threads, the level is made on a worker while the menu keeps drawing.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define RAILSLIDE_DAILY_WORKER 1
#endif

class DailyLauncher : public engine::Component {
 public:
  engine::Text* streakText = nullptr;  // the streak as it stands today, or the cue while making
  engine::Button* button = nullptr;    // takes no press while the level is being made
  // What makes the level; tests hold it back to see the frames in between.
  std::function<DailyResult(DailyDate, const std::atomic<bool>*)> make = DailyLevel;
  // Made on the frame loop in slices, each frame giving it up to `frameShare`: where there is no
  // thread, and in tests of that path.
#ifdef RAILSLIDE_DAILY_WORKER
  bool inSlices = false;
#else
  bool inSlices = true;
#endif
  std::chrono::microseconds frameShare{4000};  // a 60 Hz frame keeps most of its 16 ms

  ~DailyLauncher() override;

  void OpenToday();
  // Today's level is being made: the cue is up and the button is off.
  bool Making() const {
    return making_;
  }

  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Open();
  void ShowStreak();
  // Leaves the making (the menu is left): the worker stops between boards and is joined later.
  void Cancel();
  void Join();
  // Stops between boards; waits out the board being solved.
  void StopWorker();

  bool making_ = false;
#ifdef RAILSLIDE_DAILY_WORKER
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::optional<DailyResult> made_;
#endif
};

}  // namespace railslide
