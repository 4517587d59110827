// The swipe detector: turns a press-and-drag of more than 50 pixels into one of four directions.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace railslide {

class Swipe : public engine::Component {
 public:
  int32_t magnitude = 50;  // pixels; a gesture must travel strictly further

  engine::Vec2 SwipeDelta() const { return swipeDelta; }
  bool SwipeLeft() const { return swipeLeft; }
  bool SwipeRight() const { return swipeRight; }
  bool SwipeTop() const { return swipeTop; }
  bool SwipeBottom() const { return swipeBottom; }
  void Reset();

  void OnUpdate() override;
  // Runs before the board controller reads the flags in the same frame.
  int ExecutionOrder() const override { return -20; }

 private:
  bool swipeLeft = false, swipeRight = false, swipeTop = false, swipeBottom = false;
  bool isDragging = false;
  engine::Vec2 startTouch{0, 0};
  engine::Vec2 swipeDelta{0, 0};
};

}  // namespace railslide
