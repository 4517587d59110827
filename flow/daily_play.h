// The daily puzzle in play: the menu makes the day's level, the game scene plays it in place of
// the campaign's, and its result touches neither the campaign's stars nor its level index.
#pragma once

#include <string>

#include "board/daily.h"
#include "board/level.h"

namespace railslide {

class DailyPlay {
 public:
  // Makes the day's level for the next game scene; false, with the reason, if the day has none.
  static bool Prepare(DailyDate date, std::string* error);
  // The same with the day's level made elsewhere (the menu makes it on a worker).
  static bool Use(DailyDate date, DailyResult daily, std::string* error);
  static bool Active();
  static Level* CurrentLevel();
  static DailyDate Date();
  static int32_t Optimum();
  // Back to the campaign (the game scene ends it when it closes).
  static void End();
};

}  // namespace railslide
