// A strip at the foot of the screen that shows the save notices, each once, for a few seconds.
#pragma once

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"

namespace railslide {

class SaveNoticeBanner : public engine::Component {
 public:
  static constexpr float kSecondsShown = 6.0f;

  engine::Node* strip = nullptr;  // hidden while nothing is shown
  engine::Text* text = nullptr;

  void OnUpdate() override;

 private:
  float shownFor_ = 0;
};

// Adds the strip, last so it draws over the rest of the canvas.
SaveNoticeBanner* AddSaveNoticeBanner(engine::Node* canvas);

}  // namespace railslide
