// Clips are small keyframe lists; slides are relative so they work wherever the tile stands.
#include "content/animations.h"

namespace railslide::animations {

using engine::AnimationClip;
using engine::Vec3;

namespace {

// Makes a fresh clip for each call, because the arrival callback belongs to one tile and cannot be
// shared as the other clips are. With `by` = (-1, 0, 0) the keys are: origin at 0 s, (-0.6, 0.04,
// 0) at 0.08 s, (-1, 0, 0) at 0.16 s. The first half covers more ground than the second, with a
// slight lift.
std::shared_ptr<AnimationClip> Slide(Vec3 by, std::function<void()> onArrived) {
  auto clip = std::make_shared<AnimationClip>();
  clip->relativePosition = true;
  clip->Pos(0, {0, 0, 0})
      .Pos(kSlideSeconds * 0.5f, by * 0.6f + Vec3(0, 0.04f, 0))
      .Pos(kSlideSeconds, by);
  // The event shares its time with the last position key, so a change to the slide's length must
  // move both.
  clip->On(kSlideSeconds, std::move(onArrived));
  return clip;
}

// The clip becomes const here, so animators holding the same one cannot alter it for each other.
std::shared_ptr<const AnimationClip> Shared(AnimationClip clip) {
  return std::make_shared<const AnimationClip>(std::move(clip));
}

}  // namespace

// The callback is copied into four clips, so anything it captures by pointer must live as long as
// they can play.
void AddCellStates(engine::Animator& animator, std::function<void()> onArrived) {
  animator.AddState("MoveLeft", Slide({-1, 0, 0}, onArrived));
  animator.AddState("MoveRight", Slide({1, 0, 0}, onArrived));
  animator.AddState("MoveUp", Slide({0, 0, 1}, onArrived));
  animator.AddState("MoveDown", Slide({0, 0, -1}, onArrived));
  // Built on the first call and reused by later tiles, which works because it carries no callback.
  static const auto final = [] {
    AnimationClip c;
    c.Scl(0, {1, 1, 1})
        .Scl(0.12f, {1.06f, 0.7f, 1.06f})
        .Scl(0.26f, {0.96f, 1.15f, 0.96f})
        .Scl(0.4f, {1, 1, 1});
    return Shared(std::move(c));
  }();
  animator.AddState("Final", final);
}

void AddAppearHideStates(engine::Animator& animator) {
  // Swells to 1.12 before settling at 1, the scale from which "Hide" starts.
  static const auto appear = [] {
    AnimationClip c;
    c.Scl(0, {0, 0, 0}).Scl(0.18f, {1.12f, 1.12f, 1.12f}).Scl(0.28f, {1, 1, 1});
    return Shared(std::move(c));
  }();
  static const auto hide = [] {
    AnimationClip c;
    c.Scl(0, {1, 1, 1}).Scl(0.08f, {1.1f, 1.1f, 1.1f}).Scl(0.3f, {0, 0, 0});
    return Shared(std::move(c));
  }();
  animator.AddState("Appear", appear);
  animator.AddState("Hide", hide);
}

void AddGoldStates(engine::Animator& animator) {
  static const auto collect = [] {
    AnimationClip c;
    // The turn stops at 359 degrees, since 360 would be the same orientation as the first key.
    c.Rot(0, {0, 0, 0}).Rot(0.2f, {0, 180, 0}).Rot(0.4f, {0, 359, 0});
    c.Scl(0, {1, 1, 1}).Scl(0.15f, {1.4f, 1.4f, 1.4f}).Scl(0.4f, {0.6f, 0.6f, 0.6f});
    return Shared(std::move(c));
  }();
  static const auto highlight = [] {
    AnimationClip c;
    // Relative, so the hops start from wherever the gold lies; the second is lower, 0.18 against
    // 0.25.
    c.relativePosition = true;
    c.Pos(0, {0, 0, 0})
        .Pos(0.12f, {0, 0.25f, 0})
        .Pos(0.24f, {0, 0, 0})
        .Pos(0.36f, {0, 0.18f, 0})
        .Pos(0.48f, {0, 0, 0});
    c.Scl(0, {1, 1, 1}).Scl(0.12f, {1.25f, 1.25f, 1.25f}).Scl(0.48f, {1, 1, 1});
    return Shared(std::move(c));
  }();
  animator.AddState("Collect", collect);
  animator.AddState("Highlight", highlight);
}

void AddRiderStates(engine::Animator& animator) {
  static const auto enter = [] {
    AnimationClip c;
    c.Scl(0, {1, 1, 1}).Scl(0.3f, {0.2f, 0.2f, 0.2f}).Scl(0.36f, {0, 0, 0});
    return Shared(std::move(c));
  }();
  static const auto exit = [] {
    AnimationClip c;
    c.Scl(0, {0, 0, 0}).Scl(0.22f, {1.1f, 1.1f, 1.1f}).Scl(0.3f, {1, 1, 1});
    return Shared(std::move(c));
  }();
  animator.AddState("EnterMine", enter);
  animator.AddState("ExitMine", exit);
}

void AddMarkerStates(engine::Animator& animator) {
  static const auto low = [] {
    AnimationClip c;
    // Sinks 0.05 below the marker's own height, and no key brings it back up.
    c.relativePosition = true;
    c.Pos(0, {0, 0, 0}).Pos(0.2f, {0, -0.05f, 0});
    return Shared(std::move(c));
  }();
  animator.AddState("ToLowPosition", low);
}

}  // namespace railslide::animations
