// SHARE after a daily puzzle: one line a friend can read without learning the solution.
#pragma once

#include <cstdint>
#include <string>

#include "board/daily.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace railslide {

class MovesCounter;

// "Railslide daily 2027-01-02: 14 moves (best 14), 3 stars, streak 3": the moves used, the
// fewest the day's puzzle can be solved in, the stars and the days solved in a row. English in
// every language, so lines from friends who play in others read alike.
std::string DailyShareText(DailyDate date, int32_t moves, int32_t best, int32_t stars,
                           int32_t streak);

// On the result window: shows the SHARE button only after a daily puzzle, and puts the line on
// the clipboard (in the browser, the share sheet first where there is one).
class DailyShare : public engine::Component {
 public:
  engine::Handle<engine::Button> shareButton;   // authored; shown for the daily puzzle only
  engine::Handle<engine::Button> besideButton;  // authored; moves aside to make room
  engine::Handle<engine::Text> feedback;        // authored; what happened to the line
  engine::Handle<MovesCounter> moves;           // authored

  void OnEnable() override;
  void Share();
  // The line the last SHARE gave out.
  const std::string& Shared() const { return shared_; }

 private:
  std::string shared_;
};

}  // namespace railslide
