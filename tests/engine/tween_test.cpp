// Tween timing at a fixed step, punches, sequences and the animator's clip events.
#include <gtest/gtest.h>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/framework/animator.h"
#include "engine/framework/sequence.h"
#include "engine/framework/tween.h"

namespace engine {
namespace {

// Runs tweens, a punch, a sequence and an animator clip on nodes in a headless engine and compares
// their values at chosen frames. The runner supplies the time, so a duration turns into a number
// of steps: at 0.1 s each, 0.3 s ends on the third. Checks sit just before and on the last step,
// to pin down when an end value is reached and when a callback fires.
class TweenTest : public ::testing::Test {
 protected:
  Engine engine;
  HeadlessRunner run{engine, 0.1};
  Node* node = engine.ActiveScene().CreateNode("n");
};

TEST_F(TweenTest, TenUnitMoveAtATenthPerUnitLastsOneSecond) {
  // Ten units at 0.1 s each take 1 s, or ten steps: x is 5 after five, and the tween is still
  // active after nine.
  const TweenId id = Tweens::Move(*node, {10, 0, 0}, 10 * 0.1f);
  run.Steps(5);
  EXPECT_NEAR(node->Position().x, 5.0f, 1e-4f);  // linear
  run.Steps(4);
  EXPECT_TRUE(engine.Tweens().IsActive(id));
  run.Step();
  EXPECT_FALSE(engine.Tweens().IsActive(id));
  EXPECT_EQ(node->Position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, DelayedCallFiresOnceAndIsDroppedWithItsOwner) {
  int calls = 0;
  Tweens::DelayedCall(0.3f, [&] { ++calls; });
  // Adds 100 so that a call wrongly surviving its owner would show up as 101 instead of 1.
  Tweens::DelayedCall(
      0.3f, [&] { calls += 100; }, node);
  node->Destroy();
  run.Steps(2);
  EXPECT_EQ(calls, 0);
  run.Steps(5);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsExactlyToStart) {
  node->SetLocalScale({1, 1, 1});
  Tween2::PunchScale(*node, {1.1f, 1.1f, 1.1f}, 0.2f, 10, 1);
  // At 0.1 s the 0.2 s punch would be sampled only twice; at 0.01 s there are 19 samples before
  // the twentieth step ends it.
  run.SetDt(0.01);
  float largest = 0;
  for (int i = 0; i < 19; ++i) {
    run.Step();
    largest = std::max(largest, std::fabs(node->LocalScale().x - 1));
  }
  EXPECT_GT(largest, 0.3f);
  run.Step();
  EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, SequenceAppendsJoinsAndCompletes) {
  Node* other = engine.ActiveScene().CreateNode("o");
  node->SetLocalScale({0, 0, 0});
  other->SetLocalScale({0, 0, 0});
  bool done = false;
  Sequence seq = Tween2::NewSequence();
  // The first scale fills 0 to 0.1 s and the interval runs to 0.3 s. The second scale and the
  // joined move share 0.3 to 0.4 s, so the join adds nothing to the total.
  seq.Append(Tween2::Scale(*node, {1, 1, 1}, 0.1f))
      .AppendInterval(0.2f)
      .Append(Tween2::Scale(*other, {1, 1, 1}, 0.1f))
      .Join(Tween2::MoveX(*node, 4, 0.1f).SetEase(Ease::Linear))
      .OnComplete([&] { done = true; });
  EXPECT_NEAR(seq.Duration(), 0.4f, 1e-6f);
  run.Step();
  EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
  EXPECT_EQ(other->LocalScale(), Vec3(0, 0, 0));
  run.Steps(2);
  EXPECT_EQ(other->LocalScale(), Vec3(0, 0, 0));
  EXPECT_FALSE(done);
  run.Step();
  EXPECT_EQ(other->LocalScale(), Vec3(1, 1, 1));
  EXPECT_EQ(node->Position().x, 4.0f);
  EXPECT_TRUE(done);
}

class Mover : public Component {
 public:
  void OnMovementComplete() {
    ++completions;
    // Read inside the event, to show that the clip's last position is applied before the event
    // fires.
    xAtCompletion = node().Position().x;
  }
  int completions = 0;
  float xAtCompletion = 0;
};

TEST_F(TweenTest, RelativeClipCarriesNodeAndFiresItsEventAtTheEnd) {
  Mover* mover = node->AddComponent<Mover>();
  Animator* anim = node->AddComponent<Animator>();
  auto clip = std::make_shared<AnimationClip>();
  // Keys count as offsets from where the node stands, so a start at x = 2 plus the last key's 1
  // ends at 3.
  clip->relativePosition = true;
  clip->Pos(0, {0, 0, 0}).Pos(0.3f, {1, 0, 0}).On(0.3f, CallOn(mover, &Mover::OnMovementComplete));
  anim->AddState("MoveRight", clip);
  node->SetPosition({2, 0, 1});
  anim->SetTrigger(Animator::StringToHash("MoveRight"));
  anim->SetTrigger(Animator::StringToHash("Unbound"));  // no clip: nothing changes
  run.Steps(2);
  EXPECT_EQ(mover->completions, 0);
  run.Step();
  EXPECT_EQ(mover->completions, 1);
  EXPECT_NEAR(mover->xAtCompletion, 3.0f, 1e-5f);
  run.Steps(3);
  EXPECT_EQ(mover->completions, 1);
  EXPECT_FALSE(anim->IsPlaying());
}

}  // namespace
}  // namespace engine
