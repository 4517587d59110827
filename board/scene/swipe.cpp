// Swipe detection from the mouse and the first touch.
#include "board/scene/swipe.h"

#include <cmath>
#include <optional>

#include "engine/input/input.h"

namespace railslide {
namespace {

std::optional<engine::GridPos> KeyDirection(engine::Key k) {
  using engine::Key;
  if (k == Key::Right || k == Key::D) return engine::GridPos::Right();
  if (k == Key::Left || k == Key::A) return engine::GridPos::Left();
  if (k == Key::Up || k == Key::W) return engine::GridPos::Up();
  if (k == Key::Down || k == Key::S) return engine::GridPos::Down();
  return std::nullopt;
}

}  // namespace

using engine::Input;
using engine::TouchPhase;

// Ends the gesture but leaves the four direction flags alone, so OnUpdate can call it right after
// setting one and the flag still reads true for the rest of the frame.
void Swipe::Reset() {
  isDragging = false;
  startTouch = {0, 0};
  swipeDelta = {0, 0};
}

void Swipe::OnUpdate() {
  swipeLeft = swipeRight = swipeTop = swipeBottom = false;

  if (Input::GetMouseButtonDown()) {
    isDragging = true;
    startTouch = Input::mousePosition();
  } else if (Input::GetMouseButtonUp()) {
    Reset();
  }

  if (Input::touchCount() > 0) {
    const engine::Touch t = Input::GetTouch(0);
    if (t.phase == TouchPhase::Began) {
      isDragging = true;
      startTouch = t.position;
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      Reset();
    }
  }

  // Arrow keys stand for a swipe the way the tile should travel; they leave a drag alone.
  keyMoveCount_ = 0;
  for (const engine::InputEvent& e : Input::events()) {
    if (e.kind != engine::InputEvent::Kind::KeyDown || e.repeat || e.consumed) continue;
    const std::optional<engine::GridPos> d = KeyDirection(e.key);
    if (d && keyMoveCount_ < keyMoves_.size()) keyMoves_[keyMoveCount_++] = *d;
  }
  if (keyMoveCount_ > 0) {
    const engine::GridPos d = keyMoves_[0];
    (d == engine::GridPos::Right()  ? swipeRight
     : d == engine::GridPos::Left() ? swipeLeft
     : d == engine::GridPos::Up()   ? swipeTop
                                    : swipeBottom) = true;
    return;
  }

  if (!isDragging) return;

  swipeDelta = {0, 0};
  if (Input::touchCount() > 0) {
    swipeDelta = Input::GetTouch(0).position - startTouch;
  } else if (Input::GetMouseButton()) {
    swipeDelta = Input::mousePosition() - startTouch;
  }

  if (std::hypot(swipeDelta.x, swipeDelta.y) > static_cast<float>(magnitude)) {
    if (std::fabs(swipeDelta.x) > std::fabs(swipeDelta.y)) {
      (swipeDelta.x <= 0 ? swipeLeft : swipeRight) = true;
    } else {
      (swipeDelta.y <= 0 ? swipeBottom : swipeTop) = true;
    }
    Reset();
  }
}

}  // namespace railslide
