// A strip that shows the save notices, each once, for a few seconds, where it covers no button.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"

namespace engine {
class Button;
}  // namespace engine

namespace railslide {

class SaveNoticeBanner : public engine::Component {
 public:
  static constexpr float kSecondsShown = 6.0f;

  engine::Node* strip = nullptr;  // hidden while nothing is shown
  engine::Text* text = nullptr;

  void OnUpdate() override;

 private:
  // Moves the strip to the highest place on the screen where it lies over no button that can be
  // pressed (the screens differ, and change while it shows); where there is none, the foot.
  void Place();

  float shownFor_ = 0;
  std::vector<engine::Button*> buttons_;
};

// Adds the strip, last so it draws over the rest of the canvas.
SaveNoticeBanner* AddSaveNoticeBanner(engine::Node* canvas);

}  // namespace railslide
