// Value tweens, punches and sequences.
#include "engine/framework/sequence.h"

#include <cmath>

#include "engine/core/engine.h"

namespace engine {
namespace {
// Plays tweens and timelines kept as records in two vectors, moved on by Advance with the frame's
// ticks. Handles hold only an id and look the record up on each call, so a handle whose record is
// gone does nothing. Putting a tween in a sequence marks it with that sequence's id, which takes
// it out of the standalone pass and leaves its timing to the timeline. Ending or killing during
// play only sets a done flag, and Advance erases flagged records last, so indices hold while
// callbacks add work. A current engine is needed for every handle call.
SequenceSystem& Sys() {
  return Engine::Current().Sequences();
}
}  // namespace

// ------------------------------------------------------------------ handles

Tweener& Tweener::SetEase(Ease ease) {
  if (auto* t = Sys().FindTween(id_)) t->ease = ease;
  return *this;
}
Tweener& Tweener::OnComplete(std::function<void()> action) {
  if (auto* t = Sys().FindTween(id_)) t->onComplete = std::move(action);
  return *this;
}
void Tweener::Kill() {
  // Only flagged: the completion is not called and the value stays where the last step left it.
  if (auto* t = Sys().FindTween(id_)) t->done = true;
}
bool Tweener::IsActive() const {
  const auto* t = Sys().FindTween(id_);
  return t && !t->done;
}

Sequence& Sequence::Append(Tweener tw) {
  auto* s = Sys().FindSeq(id_);
  auto* t = Sys().FindTween(tw.id_);
  if (!s || !t) return *this;
  // From here on the standalone pass skips this tween; otherwise it would be played twice a frame.
  t->sequence = id_;
  // Remembered before the end moves on, because a following Join starts at this point.
  s->lastStart = s->end;
  s->items.push_back({s->end, tw.id_, {}, false});
  s->end += t->delay + t->duration;
  return *this;
}
Sequence& Sequence::Join(Tweener tw) {
  auto* s = Sys().FindSeq(id_);
  auto* t = Sys().FindTween(tw.id_);
  if (!s || !t) return *this;
  t->sequence = id_;
  s->items.push_back({s->lastStart, tw.id_, {}, false});
  // The longer of the two decides the end. Append 0.2 s, Join 0.5 s: both start at 0, the end
  // moves to 0.5 s, and the next Append starts there.
  s->end = std::max(s->end, s->lastStart + t->delay + t->duration);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = Sys().FindSeq(id_)) {
    // A Join right after an interval therefore starts with the interval, not after it.
    s->lastStart = s->end;
    s->end += SecondsToTicks(seconds);
  }
  return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> action) {
  if (auto* s = Sys().FindSeq(id_)) s->onComplete = std::move(action);
  return *this;
}
void Sequence::Kill() {
  if (auto* s = Sys().FindSeq(id_)) {
    s->done = true;
    for (auto& item : s->items) {
      // The tweens need their own flag: the sequence will no longer visit them, and their records
      // would otherwise stay in the list.
      if (auto* t = Sys().FindTween(item.tween)) t->done = true;
    }
  }
}
bool Sequence::IsActive() const {
  const auto* s = Sys().FindSeq(id_);
  return s && !s->done;
}
float Sequence::Duration() const {
  const auto* s = Sys().FindSeq(id_);
  return s ? static_cast<float>(TicksToSeconds(s->end)) : 0.0f;
}

// ------------------------------------------------------------------ system

SequenceSystem::TweenRec* SequenceSystem::FindTween(uint32_t id) {
  // Id 0 belongs to default-made handles and to items without a tween, and nextId_ starts at 1.
  if (id == 0) return nullptr;
  for (auto& t : tweens_) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

SequenceSystem::SeqRec* SequenceSystem::FindSeq(uint32_t id) {
  if (id == 0) return nullptr;
  for (auto& s : sequences_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

Tweener SequenceSystem::To(Object& owner, Getter get, Setter set, const Vec3& target,
                           float seconds) {
  TweenRec t;
  t.id = nextId_++;
  t.owner = &owner;
  t.get = std::move(get);
  t.set = std::move(set);
  t.to = target;
  t.duration = SecondsToTicks(seconds);
  tweens_.push_back(std::move(t));
  return Tweener(tweens_.back().id);
}

Tweener SequenceSystem::Punch(Object& owner, Getter get, Setter set, const Vec3& punch,
                              float seconds, int vibrato, float elasticity) {
  Tweener h = To(owner, std::move(get), std::move(set), punch, seconds);
  // To has just pushed this record, so it is the last one. The reference must not be kept past
  // another push, which may move the vector's contents.
  TweenRec& t = tweens_.back();
  // For a punch, `to` holds the offset from the start and not a target value.
  t.punch = true;
  t.vibrato = vibrato < 1 ? 1 : vibrato;
  t.elasticity = elasticity < 0 ? 0 : (elasticity > 1 ? 1 : elasticity);
  // Play does not consult the ease for a punch, so a later SetEase on it changes nothing.
  t.ease = Ease::Linear;
  return h;
}

namespace {
constexpr size_t kItemsReserved = 8;
}  // namespace

Sequence SequenceSystem::NewSequence() {
  SeqRec s;
  s.id = nextId_++;
  if (!spareItems_.empty()) {
    // Takes over the storage of a finished sequence's list.
    s.items = std::move(spareItems_.back());
    spareItems_.pop_back();
    s.items.clear();
  }
  // Room for a typical sequence, so that a reused list has grown once for all.
  s.items.reserve(kItemsReserved);
  sequences_.push_back(std::move(s));
  return Sequence(sequences_.back().id);
}

bool SequenceSystem::Play(TweenRec& t, Ticks local) {
  // Checked before the getter and setter run, since those may hold bare pointers into the owner. A
  // dead owner counts as complete so that a sequence can move on.
  if (!t.owner) {
    t.done = true;
    return true;
  }
  const Ticks into = local - t.delay;
  if (into < 0) return false;
  if (!t.started) {
    t.started = true;
    // Read at first play, not at creation. Two scales appended in a row, to 2 and then to 1, thus
    // run the second from 2.
    t.from = t.get();
  }
  // A zero duration would divide by zero, so it counts as finished at once.
  const float raw =
      t.duration > 0
          ? static_cast<float>(static_cast<double>(into) / static_cast<double>(t.duration))
          : 1.0f;
  const bool complete = raw >= 1.0f || Reached(into, t.duration);
  if (t.punch) {
    if (complete) {
      t.set(t.from);
    } else {
      // Each unit of vibrato is half a sine wave, so odd ones go forward and even ones back. With
      // vibrato 2, elasticity 0.5 and raw 0.75 the sine is -1, halved to -0.5, then faded by 0.25
      // to -0.125 of the punch.
      float swing = std::sin(raw * static_cast<float>(t.vibrato) * 3.14159265f);
      if (swing < 0) swing *= t.elasticity;
      t.set(t.from + t.to * (swing * (1.0f - raw)));
    }
  } else {
    // The last step sets the target itself, so no rounding from the mix remains.
    t.set(complete ? t.to : glm::mix(t.from, t.to, Evaluate(t.ease, raw)));
  }
  return complete;
}

void SequenceSystem::Advance() {
  const Ticks dt = Time::deltaTicks();
  // Standalone tweens. Indexing: completions may add tweens.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].done || tweens_[i].sequence != 0) continue;
    tweens_[i].elapsed += dt;
    // Play sets done itself when the owner is dead, so the second test keeps the completion from
    // running then.
    if (Play(tweens_[i], tweens_[i].elapsed) && !tweens_[i].done) {
      tweens_[i].done = true;
      // Moved out before the call, because the action may add tweens and so relocate the record
      // that holds it.
      auto action = std::move(tweens_[i].onComplete);
      if (action && tweens_[i].owner) action();
    } else if (tweens_[i].done) {
      // owner died: dropped without its completion
    }
  }
  for (size_t si = 0; si < sequences_.size(); ++si) {
    if (sequences_[si].done) continue;
    sequences_[si].elapsed += dt;
    const Ticks now = sequences_[si].elapsed;
    // The size is read anew each round, so items appended by a completion are seen in this same
    // pass.
    for (size_t k = 0; k < sequences_[si].items.size(); ++k) {
      Item& item = sequences_[si].items[k];
      if (item.fired || !Reached(now, item.at)) continue;
      if (item.tween == 0) {
        item.fired = true;
        auto cb = item.callback;
        if (cb) cb();
        continue;
      }
      TweenRec* t = FindTween(item.tween);
      // A killed or vanished tween counts as fired, or the sequence could never finish. Its time
      // on the timeline is still waited out.
      if (!t || t->done) {
        item.fired = true;
        continue;
      }
      // The overshoot carries over: an item placed at 100 ticks and first seen at 120 starts 20
      // ticks in.
      if (Play(*t, now - item.at)) {
        item.fired = true;
        const bool ownerAlive = static_cast<bool>(t->owner);
        t->done = true;
        auto action = std::move(t->onComplete);
        if (action && ownerAlive) action();
      }
    }
    // Fetched only after the items have run, as their callbacks may have grown the list of
    // sequences.
    SeqRec& s = sequences_[si];
    if (Reached(now, s.end)) {
      // Reaching the end is not enough: every item must have fired before the completion may run.
      bool allFired = true;
      for (const Item& item : s.items) allFired = allFired && item.fired;
      if (allFired) {
        s.done = true;
        auto action = std::move(s.onComplete);
        if (action) action();
      }
    }
  }
  std::erase_if(tweens_, [](const TweenRec& t) { return t.done; });
  for (SeqRec& s : sequences_) {
    if (s.done && s.items.capacity() > 0) {
      // Clearing destroys the items but keeps the capacity, which is what the next sequence
      // reuses. This has to happen before the records are erased.
      s.items.clear();
      spareItems_.push_back(std::move(s.items));
    }
  }
  std::erase_if(sequences_, [](const SeqRec& s) { return s.done; });
}

void SequenceSystem::Clear() {
  // No completion runs. nextId_ keeps counting, so old handles cannot match records made later.
  tweens_.clear();
  sequences_.clear();
}

size_t SequenceSystem::ActiveCount() const {
  size_t n = 0;
  for (const auto& t : tweens_) n += t.done ? 0 : 1;
  for (const auto& s : sequences_) n += s.done ? 0 : 1;
  return n;
}

namespace Tween2 {

Tweener Scale(Node& node, const Vec3& to, float seconds) {
  // The bare pointer is enough because the node is also the owner, which Play checks before each
  // use.
  Node* n = &node;
  return Sys().To(
      node, [n] { return n->LocalScale(); }, [n](const Vec3& v) { n->SetLocalScale(v); }, to,
      seconds);
}

Tweener PunchScale(Node& node, const Vec3& punch, float seconds, int vibrato, float elasticity) {
  Node* n = &node;
  return Sys().Punch(
      node, [n] { return n->LocalScale(); }, [n](const Vec3& v) { n->SetLocalScale(v); }, punch,
      seconds, vibrato, elasticity);
}

Tweener LocalMove(Node& node, const Vec3& to, float seconds) {
  Node* n = &node;
  return Sys().To(
      node, [n] { return n->LocalPosition(); }, [n](const Vec3& v) { n->SetLocalPosition(v); }, to,
      seconds);
}

Tweener MoveX(Node& node, float x, float seconds) {
  Node* n = &node;
  // Only x is tweened; y and z stay wherever they are each frame.
  return Sys().To(
      node, [n] { return Vec3(n->Position().x, 0, 0); },
      [n](const Vec3& v) {
        Vec3 p = n->Position();
        p.x = v.x;
        n->SetPosition(p);
      },
      Vec3(x, 0, 0), seconds);
}

Tweener Float(Object& owner, std::function<float()> get, std::function<void(float)> set, float to,
              float seconds) {
  // The float travels in x, with y and z at zero, so the one three-component path serves it too.
  return Sys().To(
      owner, [g = std::move(get)] { return Vec3(g(), 0, 0); },
      [s = std::move(set)](const Vec3& v) { s(v.x); }, Vec3(to, 0, 0), seconds);
}

Tweener Float(Object& owner, float& value, float to, float seconds) {
  // Played only while the owner, and so the value, is alive.
  float* v = &value;
  return Sys().To(
      owner, [v] { return Vec3(*v, 0, 0); }, [v](const Vec3& x) { *v = x.x; }, Vec3(to, 0, 0),
      seconds);
}

Sequence NewSequence() {
  return Sys().NewSequence();
}

}  // namespace Tween2

}  // namespace engine
