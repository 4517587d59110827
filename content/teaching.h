// Teaching by showing: on the first level a marker slides the right tile the way to swipe it
// until the first move; the first gold level and the first tunnel level each play their idea
// once (a marker through the gold bar, a marker down one tunnel mouth and up the other). With
// reduced motion the markers stand still where the motion would have gone.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {
class Node;
}

namespace railslide {

class LevelController;
struct Level;

// Preference store, integer: 1 once a first move has ended the swipe's showing, which then
// stays away when level 1 is played again.
inline constexpr const char* kSwipeTaughtKey = "swipeTaught";

class Teaching : public engine::Component {
 public:
  engine::Handle<LevelController> board;  // authored
  engine::Node* swipeMarker = nullptr;    // authored; points to +z
  engine::Node* tourMarker = nullptr;     // authored
  engine::Node* overlay = nullptr;        // authored: the tap-to-play overlay

  // Seconds one showing of the swipe takes, and the whole gold or tunnel tour.
  static constexpr float kSwipeSeconds = 1.2f;
  static constexpr float kTourSeconds = 3.0f;

  void OnUpdate() override;

  bool Swiping() const { return mode_ == Mode::Swipe; }
  bool Touring() const { return mode_ == Mode::Tour; }
  engine::GridPos SwipeTile() const { return tile_; }
  engine::GridPos SwipeDirection() const { return direction_; }

 private:
  enum class Mode { Off, Waiting, Swipe, Tour };
  void Begin(const Level* level);
  void Hide();

  const Level* level_ = nullptr;
  Mode mode_ = Mode::Off;
  Mode next_ = Mode::Off;  // what starts once the tap-to-play overlay closes
  float time_ = 0;
  engine::GridPos tile_{};
  engine::GridPos direction_{};
  std::vector<engine::WorldPoint> tour_;  // y below 0 means under the ground: inside the tunnel
};

}  // namespace railslide
