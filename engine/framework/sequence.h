// The second tweening facade: value tweens with easing, punches, and sequences of them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/framework/ease.h"

namespace engine {

class SequenceSystem;

// A handle to one tween of this facade. Setters return the handle so calls chain.
class Tweener {
 public:
  Tweener() = default;
  Tweener& SetEase(Ease ease);
  Tweener& OnComplete(std::function<void()> action);
  void Kill();
  bool IsActive() const;
  uint32_t Id() const { return id_; }

 private:
  friend class SequenceSystem;
  friend class Sequence;
  explicit Tweener(uint32_t id) : id_(id) {}
  uint32_t id_ = 0;
};

// A sequence plays its tweens on one timeline: Append starts a tween when everything before has
// ended, Join starts it together with the previously appended one, AppendInterval waits.
class Sequence {
 public:
  Sequence() = default;
  Sequence& Append(Tweener t);
  Sequence& Join(Tweener t);
  Sequence& AppendInterval(float seconds);
  Sequence& OnComplete(std::function<void()> action);
  void Kill();
  bool IsActive() const;
  float Duration() const;

 private:
  friend class SequenceSystem;
  explicit Sequence(uint32_t id) : id_(id) {}
  uint32_t id_ = 0;
};

class SequenceSystem {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(const Vec3&)>;

  // A tween of a three-component value owned by `owner` (dropped when the owner dies). The start
  // value is read when the tween starts playing.
  Tweener To(Object& owner, Getter get, Setter set, const Vec3& target, float seconds);
  // A punch: the value swings around its start by up to `punch`, `vibrato` times, dying out and
  // ending exactly at the start. Elasticity 0 keeps it on one side, 1 lets it swing fully back.
  Tweener Punch(Object& owner, Getter get, Setter set, const Vec3& punch, float seconds,
                int vibrato, float elasticity);
  Sequence NewSequence();

  void Advance();
  void Clear();
  size_t ActiveCount() const;

 private:
  friend class Tweener;
  friend class Sequence;

  struct TweenRec {
    uint32_t id = 0;
    Handle<Object> owner;
    Getter get;
    Setter set;
    Vec3 from{0}, to{0};
    bool punch = false;
    int vibrato = 10;
    float elasticity = 1;
    Ticks duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    std::function<void()> onComplete;
    uint32_t sequence = 0;  // owned by a sequence: not played on its own
    bool started = false, done = false;
  };
  struct Item {
    Ticks at = 0;
    uint32_t tween = 0;              // or
    std::function<void()> callback;  // a callback item
    bool fired = false;
  };
  struct SeqRec {
    uint32_t id = 0;
    std::vector<Item> items;
    Ticks lastStart = 0, end = 0, elapsed = 0;
    std::function<void()> onComplete;
    bool done = false;
  };

  TweenRec* FindTween(uint32_t id);
  SeqRec* FindSeq(uint32_t id);
  // Plays `t` at local time `local` (ticks since the tween's own start); true once complete.
  bool Play(TweenRec& t, Ticks local);

  std::vector<TweenRec> tweens_;
  std::vector<SeqRec> sequences_;
  // Item lists of finished sequences, kept for new ones so that starting one allocates nothing.
  std::vector<std::vector<Item>> spareItems_;
  uint32_t nextId_ = 1;
};

// The facade in the framework's own words, over the current engine.
namespace Tween2 {
Tweener Scale(Node& node, const Vec3& to, float seconds);
Tweener PunchScale(Node& node, const Vec3& punch, float seconds, int vibrato = 10,
                   float elasticity = 1);
Tweener LocalMove(Node& node, const Vec3& to, float seconds);
Tweener MoveX(Node& node, float x, float seconds);
// A float value (alphas of images and groups are tweened this way by the interface toolkit).
Tweener Float(Object& owner, std::function<float()> get, std::function<void(float)> set, float to,
              float seconds);
// A float that lives in `owner`: the tween keeps only its address, so starting one allocates
// nothing once the tween list has grown.
Tweener Float(Object& owner, float& value, float to, float seconds);
Sequence NewSequence();
}  // namespace Tween2

}  // namespace engine
