// Swipe detection from the mouse and the first touch.
#include "board/scene/swipe.h"

#include <cmath>

#include "engine/input/input.h"

namespace railslide {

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
  // Cleared on every update, so a swipe is visible for one frame only.
  swipeLeft = swipeRight = swipeTop = swipeBottom = false;

  if (Input::GetMouseButtonDown()) {
    isDragging = true;
    startTouch = Input::mousePosition();
  } else if (Input::GetMouseButtonUp()) {
    // Release is handled before the distance is measured, so a drag still short of the threshold
    // is dropped.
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
  if (Input::GetKeyDown(engine::Key::Right) || Input::GetKeyDown(engine::Key::D)) {
    swipeRight = true;
    return;
  }
  if (Input::GetKeyDown(engine::Key::Left) || Input::GetKeyDown(engine::Key::A)) {
    swipeLeft = true;
    return;
  }
  if (Input::GetKeyDown(engine::Key::Up) || Input::GetKeyDown(engine::Key::W)) {
    swipeTop = true;
    return;
  }
  if (Input::GetKeyDown(engine::Key::Down) || Input::GetKeyDown(engine::Key::S)) {
    swipeBottom = true;
    return;
  }

  if (!isDragging) return;

  swipeDelta = {0, 0};
  if (Input::touchCount() > 0) {
    swipeDelta = Input::GetTouch(0).position - startTouch;
  } else if (Input::GetMouseButton()) {
    swipeDelta = Input::mousePosition() - startTouch;
  }

  // A drag of (30, -45) is about 54 long, passes 50 and, being mostly vertical, sets swipeBottom;
  // an exact diagonal also counts as vertical.
  if (std::hypot(swipeDelta.x, swipeDelta.y) > static_cast<float>(magnitude)) {
    if (std::fabs(swipeDelta.x) > std::fabs(swipeDelta.y)) {
      (swipeDelta.x <= 0 ? swipeLeft : swipeRight) = true;
    } else {
      (swipeDelta.y <= 0 ? swipeBottom : swipeTop) = true;
    }
    // One press gives at most one drag swipe, since isDragging stays false until the next press.
    Reset();
  }
}

}  // namespace railslide
