// The swipe detector: turns a press-and-drag of more than 50 pixels into one of four directions.
#pragma once

#include <array>
#include <cstddef>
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
  // This frame's arrow and W A S D presses, in the order they came; a swipe flag stands for the
  // first of them, as a drag does.
  size_t KeyMoveCount() const { return keyMoveCount_; }
  engine::GridPos KeyMove(size_t i) const { return keyMoves_[i]; }

  void OnUpdate() override;
  // Runs before the board controller reads the flags in the same frame.
  int ExecutionOrder() const override { return -20; }

 private:
  bool swipeLeft = false, swipeRight = false, swipeTop = false, swipeBottom = false;
  bool isDragging = false;
  engine::Vec2 startTouch{0, 0};
  engine::Vec2 swipeDelta{0, 0};
  std::array<engine::GridPos, 8> keyMoves_{};
  size_t keyMoveCount_ = 0;
};

}  // namespace railslide
