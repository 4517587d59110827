// Position tweens and delayed calls.
#include "engine/framework/tween.h"

#include "engine/core/engine.h"

namespace engine {

// Keeps moves and delayed calls in one list of records and steps them by the frame's tick delta.
// Move and DelayedCall fill a record and hand it to Add, which gives it an id. Cancel and Advance
// mark a record done, and Advance erases done records after its loop, so indexes hold while
// actions run. The functions in Tweens forward to the current engine's system.
uint32_t TweenSystem::Add(Record r) {
  r.id = nextId_++;
  // Zero is the empty TweenId, so the counter skips it when it wraps.
  if (nextId_ == 0) nextId_ = 1;
  records_.push_back(std::move(r));
  return records_.back().id;
}

TweenId TweenSystem::Move(Node& node, const Vec3& target, float seconds, Ease ease) {
  Record r;
  r.node = &node;
  r.to = target;
  r.duration = SecondsToTicks(seconds);
  r.ease = ease;
  return {Add(std::move(r))};
}

TweenId TweenSystem::DelayedCall(float seconds, std::function<void()> action, Object* owner) {
  Record r;
  r.isCall = true;
  r.duration = SecondsToTicks(seconds);
  r.action = std::move(action);
  r.owner = owner;
  // Remembered apart from the handle, so that an owner since destroyed can be told from no owner
  // at all.
  r.hasOwner = owner != nullptr;
  return {Add(std::move(r))};
}

void TweenSystem::Cancel(TweenId id) {
  for (Record& r : records_) {
    if (r.id == id.id) r.done = true;
  }
}

bool TweenSystem::IsActive(TweenId id) const {
  for (const Record& r : records_) {
    if (r.id == id.id) return !r.done;
  }
  return false;
}

size_t TweenSystem::ActiveCount() const {
  size_t n = 0;
  for (const Record& r : records_) n += r.done ? 0 : 1;
  return n;
}

void TweenSystem::Advance() {
  const Ticks dt = Time::deltaTicks();
  // Indexing: a completion may add tweens (they get this frame too, as if created just before).
  for (size_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (r.done) continue;
    if (r.isCall) {
      r.elapsed += dt;
      if (!Reached(r.elapsed, r.duration)) continue;
      r.done = true;
      if (r.hasOwner && !r.owner) continue;
      auto action = std::move(r.action);  // `r` may move if the action adds tweens
      if (action) action();
      continue;
    }
    Node* node = r.node.Get();
    if (!node) {
      r.done = true;
      continue;
    }
    if (!r.started) {
      r.started = true;
      // Read at the first Advance, not in Move, so a position set in between counts as the start.
      r.from = node->Position();
    }
    r.elapsed += dt;
    // A zero duration gives 1, so the node reaches its target on the first step.
    const float t =
        r.duration > 0
            ? static_cast<float>(static_cast<double>(r.elapsed) / static_cast<double>(r.duration))
            : 1.0f;
    if (t >= 1.0f || Reached(r.elapsed, r.duration)) {
      // Sets the exact target, free of rounding from the mix.
      node->SetPosition(r.to);
      r.done = true;
    } else {
      node->SetPosition(glm::mix(r.from, r.to, Evaluate(r.ease, t)));
    }
  }
  std::erase_if(records_, [](const Record& r) { return r.done; });
}

void TweenSystem::Clear() {
  records_.clear();
}

namespace Tweens {
TweenId Move(Node& node, const Vec3& target, float seconds) {
  return Engine::Current().Tweens().Move(node, target, seconds, Ease::Linear);
}
TweenId DelayedCall(float seconds, std::function<void()> action, Object* owner) {
  return Engine::Current().Tweens().DelayedCall(seconds, std::move(action), owner);
}
void Cancel(TweenId id) {
  Engine::Current().Tweens().Cancel(id);
}
}  // namespace Tweens

}  // namespace engine
