// Animation state machines: keyframed clips started by hashed trigger names, with clip events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

namespace engine {

struct VecKey {
  float time;
  Vec3 value;
};

// A keyframed clip of a node's local position, rotation (Euler degrees) and scale. Tracks left
// empty are not touched. A relative position track adds to the position the node had when the
// clip started, so "move one cell" clips work wherever the tile stands.
struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  bool relativePosition = false;
  std::vector<VecKey> position;
  std::vector<VecKey> rotation;
  std::vector<VecKey> scale;
  // Clip events at given times; they call into components of the animated object.
  struct Event {
    float time;
    std::function<void()> action;
  };
  std::vector<Event> events;

  AnimationClip& At(float t, std::vector<VecKey>& track, const Vec3& v) {
    track.push_back({t, v});
    if (t > length) length = t;
    return *this;
  }
  AnimationClip& Pos(float t, const Vec3& v) { return At(t, position, v); }
  AnimationClip& Rot(float t, const Vec3& v) { return At(t, rotation, v); }
  AnimationClip& Scl(float t, const Vec3& v) { return At(t, scale, v); }
  AnimationClip& On(float t, std::function<void()> action) {
    events.push_back({t, std::move(action)});
    if (t > length) length = t;
    return *this;
  }
};

// Calls `operation` on `target` if it still lives: the usual way to author a clip event.
template <class T>
std::function<void()> CallOn(T* target, void (T::*operation)()) {
  return [h = Handle<T>(target), operation] {
    if (T* t = h.Get()) (t->*operation)();
  };
}

// The animation state machine of one node. Firing a trigger plays the clip bound to it from its
// start, replacing whatever played before; a trigger with no clip does nothing. Clips advance at
// frame step 5 on scaled time; events fire when the clip time passes them. Deactivation stops the
// clip where it is.
class Animator final : public Component {
 public:
  static int32_t StringToHash(std::string_view name);
  // The history's room is taken up front: the first trigger of a frame allocates nothing.
  Animator() { history_.reserve(kHistoryLength); }

  // Authoring: bind a clip to a trigger name.
  void AddState(std::string_view trigger, std::shared_ptr<const AnimationClip> clip);
  void SetTrigger(int32_t id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  // Clips play this many times faster (the reduced-motion setting shortens slides).
  float speed = 1.0f;

  bool IsPlaying() const { return current_ != nullptr; }
  // The trigger of the clip playing now, or of the last one that played; 0 before any.
  int32_t LastTrigger() const { return lastTrigger_; }
  // The most recent triggers fired, oldest first (tests read this to see what a component asked
  // for). Bounded, so a long session does not grow it.
  static constexpr size_t kHistoryLength = 32;
  const std::vector<int32_t>& TriggerHistory() const { return history_; }

  void OnEnable() override;
  void OnDisable() override;

  // Advances the clip by `dt` seconds of game time (called by the animation system).
  void Tick(Ticks dt);

 private:
  struct State {
    int32_t trigger;
    std::shared_ptr<const AnimationClip> clip;
  };
  void Apply(float t);

  std::vector<State> states_;
  const AnimationClip* current_ = nullptr;
  std::shared_ptr<const AnimationClip> hold_;  // keeps the playing clip alive
  Ticks elapsed_ = 0;
  Vec3 basePosition_{0};
  int32_t lastTrigger_ = 0;
  std::vector<int32_t> history_;
};

class AnimationSystem {
 public:
  void Add(Animator* a);
  void Remove(Animator* a);
  void Advance();

 private:
  std::vector<Animator*> animators_;
  bool advancing_ = false;
  bool dirty_ = false;
};

}  // namespace engine
