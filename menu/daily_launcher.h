// The main menu's daily puzzle button: makes today's level and opens the game scene on it.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Text;
}

namespace railslide {

class DailyLauncher : public engine::Component {
 public:
  engine::Text* streakText = nullptr;  // the streak as it stands today

  void OpenToday();
  void OnStart() override;

 private:
  engine::Routine Open();
};

}  // namespace railslide
