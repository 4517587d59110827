// The first tweening facade: move a node to a world point over a time, and delayed calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/framework/ease.h"

namespace engine {

struct TweenId {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Tweens run on scaled game time and are advanced once per frame (frame step 5), the frame they
// are created in included: a one-second tween at 0.1 s steps is complete after ten frames.
class TweenSystem {
 public:
  // Moves `node`'s world position from where it is when the tween starts to `target`.
  TweenId Move(Node& node, const Vec3& target, float seconds, Ease ease = Ease::Linear);
  // Calls `action` once `seconds` of game time have passed. With an `owner`, the call is dropped
  // if the owner has been destroyed by then.
  TweenId DelayedCall(float seconds, std::function<void()> action, Object* owner = nullptr);
  void Cancel(TweenId id);
  bool IsActive(TweenId id) const;
  size_t ActiveCount() const;

  void Advance();
  void Clear();

 private:
  struct Record {
    uint32_t id = 0;
    bool isCall = false;
    bool started = false;
    bool done = false;
    Handle<Node> node;
    Handle<Object> owner;
    bool hasOwner = false;
    Vec3 from{0}, to{0};
    Ticks duration = 0, elapsed = 0;
    Ease ease = Ease::Linear;
    std::function<void()> action;
  };
  uint32_t Add(Record r);

  std::vector<Record> records_;
  uint32_t nextId_ = 1;
};

// Facade in the framework's own words.
namespace Tweens {
TweenId Move(Node& node, const Vec3& target, float seconds);
TweenId DelayedCall(float seconds, std::function<void()> action, Object* owner = nullptr);
void Cancel(TweenId id);
}  // namespace Tweens

}  // namespace engine
