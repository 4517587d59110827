// Routine waits in game and real time, nesting, stopping, and ending with the host.
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

class Host : public Component {
 public:
  std::vector<int64_t> marks;  // frame numbers at which steps ran

  Routine Waits(double game, double real) {
    marks.push_back(Time::frameCount());
    co_await WaitSeconds(game);
    marks.push_back(Time::frameCount());
    co_await WaitRealSeconds(real);
    marks.push_back(Time::frameCount());
    co_await NextFrame();
    marks.push_back(Time::frameCount());
  }

  Routine Child(int depth) {
    if (depth > 0) co_await Child(depth - 1);
  }
  Routine DeepChain(int n) {
    for (int i = 0; i < n; ++i) co_await Child(2);
    marks.push_back(-1);
  }

  Routine Inner() {
    co_await WaitSeconds(0.3);
    marks.push_back(Time::frameCount());
  }
  Routine Outer() {
    co_await Inner();
    marks.push_back(Time::frameCount());
    co_await WaitSeconds(0.1);
    marks.push_back(Time::frameCount());
  }

  // Awaits a routine that belongs to another component.
  Routine Awaits(Host* other) {
    co_await other->Forever();
    marks.push_back(-2);  // never reached while the other one runs
  }
  Routine Awaits2(Host* other) {
    co_await Inner();
    co_await other->Forever();
  }

  Routine Forever() {
    for (;;) {
      marks.push_back(Time::frameCount());
      co_await NextFrame();
    }
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  Engine engine;
  HeadlessRunner run{engine, 0.1};
  Host* host = engine.ActiveScene().CreateNode("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, GameTimeWaitsLandOnExactFramesAndRealTimeIgnoresTimeScale) {
  host->StartRoutine(host->Waits(0.3, 0.2));
  EXPECT_EQ(host->marks, (std::vector<int64_t>{0}));  // runs at once up to its first wait
  run.Steps(3);
  EXPECT_EQ(host->marks, (std::vector<int64_t>{0, 3}));
  Time::SetTimeScale(0);  // game time frozen; the real-time wait still ends after 0.2 s
  run.Steps(2);
  EXPECT_EQ(host->marks, (std::vector<int64_t>{0, 3, 5}));
  run.Step();
  EXPECT_EQ(host->marks, (std::vector<int64_t>{0, 3, 5, 6}));
}

TEST_F(RoutineTest, GameTimeWaitNeverEndsWhileTimeScaleIsZero) {
  Time::SetTimeScale(0);
  host->StartRoutine(host->Waits(0.1, 0.1));
  run.Steps(50);
  EXPECT_EQ(host->marks.size(), 1u);
  Time::SetTimeScale(1);
  run.Step();
  EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(RoutineTest, NestedRoutineResumesCallerWhenItEnds) {
  host->StartRoutine(host->Outer());
  run.Steps(4);
  EXPECT_EQ(host->marks, (std::vector<int64_t>{3, 3, 4}));
}

TEST_F(RoutineTest, LongChainOfImmediateChildrenDoesNotOverflowTheStack) {
  host->StartRoutine(host->DeepChain(200000));
  EXPECT_EQ(host->marks, (std::vector<int64_t>{-1}));
}

TEST_F(RoutineTest, StopAndHostDeactivationEndTheRoutine) {
  RoutineHandle h = host->StartRoutine(host->Forever());
  run.Steps(2);
  EXPECT_TRUE(engine.Routines().IsRunning(h));
  host->StopRoutine(h);
  run.Steps(2);
  EXPECT_EQ(host->marks.size(), 3u);
  EXPECT_FALSE(engine.Routines().IsRunning(h));

  host->marks.clear();
  h = host->StartRoutine(host->Forever());
  host->node().SetActive(false);
  EXPECT_FALSE(engine.Routines().IsRunning(h));
  run.Steps(3);
  EXPECT_EQ(host->marks.size(), 1u);
  // Reactivation does not revive it, and an inactive host cannot start one.
  host->node().SetActive(true);
  run.Step();
  EXPECT_EQ(host->marks.size(), 1u);
  host->node().SetActive(false);
  EXPECT_FALSE(host->StartRoutine(host->Forever()));
}

TEST_F(RoutineTest, RoutineEndsWhenHostIsDestroyed) {
  RoutineHandle h = host->StartRoutine(host->Outer());
  host->node().Destroy();
  run.Step();
  EXPECT_FALSE(engine.Routines().IsRunning(h));
  run.Steps(5);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

// The chain dies with the owner of any of its frames, not only with the component hosting it,
// and the caller never resumes after a step whose owner is gone.
TEST_F(RoutineTest, AChainEndsWithTheOwnerOfAnyOfItsFrames) {
  struct Case {
    const char* name;
    void (*end)(Host&);
  };
  const Case cases[] = {
      {"deactivated", [](Host& h) { h.node().SetActive(false); }},
      {"disabled", [](Host& h) { h.SetEnabled(false); }},
      {"destroyed", [](Host& h) { h.node().Destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host* other = engine.ActiveScene().CreateNode("other")->AddComponent<Host>();
    run.Step();
    host->marks.clear();
    RoutineHandle h = host->StartRoutine(host->Awaits(other));
    run.Steps(2);
    ASSERT_TRUE(engine.Routines().IsRunning(h));
    EXPECT_EQ(other->marks.size(), 3u);
    c.end(*other);
    run.Steps(3);
    EXPECT_FALSE(engine.Routines().IsRunning(h));
    EXPECT_TRUE(host->marks.empty());
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
  }
  // A step whose owner is already inactive when it is reached ends the chain there.
  Host* idle = engine.ActiveScene().CreateNode("idle")->AddComponent<Host>();
  run.Step();
  idle->node().SetActive(false);
  RoutineHandle h = host->StartRoutine(host->Awaits2(idle));
  run.Steps(5);
  EXPECT_FALSE(engine.Routines().IsRunning(h));
  EXPECT_EQ(host->marks.size(), 1u);  // the step before it ran to its end
  EXPECT_TRUE(idle->marks.empty());
}

}  // namespace
}  // namespace engine
