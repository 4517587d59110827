// Keyframe sampling and clip events.
#include "engine/framework/animator.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {
namespace {

// Plays keyframed clips on nodes. SetTrigger picks the clip bound to a hashed name and rewinds it;
// the system's Advance then ticks each enabled animator, which moves its elapsed time on, writes
// the sampled tracks to the node and fires the events just passed. Enabling and disabling a
// component adds it to and removes it from that system. Sampling needs at least one key and keys
// in ascending time, and holds the end values outside their range.
Vec3 Sample(const std::vector<VecKey>& keys, float t) {
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const VecKey& a = keys[i - 1];
      const VecKey& b = keys[i];
      const float span = b.time - a.time;
      // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.25, a quarter of the way from a to b.
      const float u = span > 0 ? (t - a.time) / span : 1.0f;
      return glm::mix(a.value, b.value, u);
    }
  }
  return keys.back().value;
}

}  // namespace

int32_t Animator::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and platforms.
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps the hash the same whether char is signed or unsigned.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

void Animator::AddState(std::string_view trigger, std::shared_ptr<const AnimationClip> clip) {
  states_.push_back({StringToHash(trigger), std::move(clip)});
}

void Animator::SetTrigger(int32_t id) {
  // The oldest entry makes room for the newest. Ids with no clip bound are recorded too.
  if (history_.size() == kHistoryLength) history_.erase(history_.begin());
  history_.push_back(id);
  for (const State& s : states_) {
    // The first state added for a trigger wins if several share it.
    if (s.trigger != id) continue;
    lastTrigger_ = id;
    hold_ = s.clip;
    current_ = hold_.get();
    elapsed_ = 0;
    basePosition_ = node().LocalPosition();
    // On an inactive animator the trigger is remembered in lastTrigger_, but no clip starts.
    if (!IsActiveAndEnabled()) current_ = nullptr;
    return;
  }
}

void Animator::OnEnable() {
  Engine::Current().Animation().Add(this);
}

void Animator::OnDisable() {
  current_ = nullptr;
  Engine::Current().Animation().Remove(this);
}

void Animator::Apply(float t) {
  const AnimationClip& c = *current_;
  Node& n = node();
  if (!c.position.empty()) {
    const Vec3 p = Sample(c.position, t);
    n.SetLocalPosition(c.relativePosition ? basePosition_ + p : p);
  }
  if (!c.rotation.empty()) n.SetLocalEulerAngles(Sample(c.rotation, t));
  if (!c.scale.empty()) n.SetLocalScale(Sample(c.scale, t));
}

void Animator::Tick(Ticks dt) {
  if (!current_) return;
  const AnimationClip* clip = current_;
  const float before = static_cast<float>(TicksToSeconds(elapsed_));
  elapsed_ +=
      speed == 1.0f ? dt : static_cast<Ticks>(static_cast<double>(dt) * static_cast<double>(speed));
  float now = static_cast<float>(TicksToSeconds(elapsed_));
  const bool finished = !clip->loop && Reached(elapsed_, SecondsToTicks(clip->length));
  // Three steps of 33,333 ticks make 99,999, which counts as reached for a length of 0.1 s.
  // Snapping to the length still lands on the last key and fires events placed at the very end.
  if (finished) now = clip->length;
  const float sampleAt = clip->loop && clip->length > 0 ? std::fmod(now, clip->length) : now;
  Apply(sampleAt);
  // Cleared before the events run, so a clip started by one of them is not wiped out afterwards.
  if (finished) current_ = nullptr;
  // Events last: one may fire another trigger or deactivate the node.
  for (const auto& e : clip->events) {
    // A loop fires when the count of passes over the event time rises: with length 1, event at
    // 0.25, before 0.9 and now 1.3, the floors go from 0 to 1.
    const bool passed = clip->loop && clip->length > 0
                            ? std::floor((now - e.time) / clip->length) >
                                  std::floor((before - e.time) / clip->length)
                            : (e.time > before || (before == 0 && e.time == 0)) && e.time <= now;
    if (passed && e.action) e.action();
    if (!IsActiveAndEnabled() || (current_ != nullptr && current_ != clip)) break;
  }
}

void AnimationSystem::Add(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end())
    animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
  auto it = std::find(animators_.begin(), animators_.end(), a);
  if (it == animators_.end()) return;
  // During Advance the slot is only emptied, since erasing would shift later animators and make
  // the loop skip one.
  if (advancing_) {
    *it = nullptr;
    dirty_ = true;
  } else {
    animators_.erase(it);
  }
}

void AnimationSystem::Advance() {
  advancing_ = true;
  const Ticks dt = Time::deltaTicks();
  // The size is read again on each pass, so an animator added by an event is ticked in this same
  // round.
  for (size_t i = 0; i < animators_.size(); ++i) {
    if (Animator* a = animators_[i]) a->Tick(dt);
  }
  advancing_ = false;
  if (dirty_) {
    std::erase(animators_, nullptr);
    dirty_ = false;
  }
}

}  // namespace engine
